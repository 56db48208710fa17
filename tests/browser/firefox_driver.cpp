#include "tests/browser/firefox_driver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One whole "LENGTH:JSON" message from the front of `buffer`, if it has come.
std::optional<QByteArray> takeMessage(QByteArray &buffer)
{
    const qsizetype colon = buffer.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    const qsizetype length = buffer.left(colon).toLongLong();
    if (buffer.size() < colon + 1 + length)
        return std::nullopt;
    QByteArray message = buffer.mid(colon + 1, length);
    buffer.remove(0, colon + 1 + length);
    return message;
}

} // namespace

FirefoxDriver::~FirefoxDriver()
{
    socket_.abort();
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool FirefoxDriver::start(const Options &o)
{
    const quint16 port = freePort();
    QDir().mkpath(o.profileDir);
    QFile prefs(o.profileDir + QStringLiteral("/user.js"));
    if (!prefs.open(QIODevice::WriteOnly))
        return false;
    const QStringList lines{
        QStringLiteral("user_pref(\"marionette.port\", %1);").arg(port),
        QStringLiteral("user_pref(\"network.dns.localDomains\", \"%1\");").arg(o.localHosts.join(QLatin1Char(','))),
        QStringLiteral("user_pref(\"network.proxy.type\", 0);"),
        QStringLiteral("user_pref(\"browser.shell.checkDefaultBrowser\", false);"),
        QStringLiteral("user_pref(\"browser.startup.page\", 0);"),
        QStringLiteral("user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");"),
        QStringLiteral("user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);"),
        QStringLiteral("user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);"),
        QStringLiteral("user_pref(\"app.update.disabledForTesting\", true);"),
        QStringLiteral("user_pref(\"browser.aboutwelcome.enabled\", false);"),
        QStringLiteral("user_pref(\"extensions.update.enabled\", false);"),
        QStringLiteral("user_pref(\"network.captive-portal-service.enabled\", false);"),
        QStringLiteral("user_pref(\"network.connectivity-service.enabled\", false);"),
    };
    prefs.write((lines + o.prefs).join(QLatin1Char('\n')).toUtf8() + '\n');
    prefs.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), o.homeDir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), o.runtimeDir);
    env.insert(QStringLiteral("MOZ_HEADLESS"), QStringLiteral("1"));
    env.remove(QStringLiteral("DISPLAY"));
    process_.setProcessEnvironment(env);
    process_.setStandardOutputFile(o.logFile);
    process_.setStandardErrorFile(o.logFile, QIODevice::Append);
    process_.start(QStringLiteral("firefox-esr"),
                   {QStringLiteral("--headless"), QStringLiteral("--marionette"), QStringLiteral("--no-remote"),
                    QStringLiteral("--profile"), o.profileDir});
    if (!process_.waitForStarted(20000))
        return false;

    // Marionette listens a moment after the browser starts.
    const bool connected = QTest::qWaitFor(
        [&] {
            if (socket_.state() == QAbstractSocket::ConnectedState)
                return true;
            if (socket_.state() == QAbstractSocket::UnconnectedState)
                socket_.connectToHost(QHostAddress::LocalHost, port);
            return false;
        },
        60000);
    if (!connected)
        return false;
    // Its greeting, then a session.
    const bool greeted = QTest::qWaitFor(
        [&] {
            in_ += socket_.readAll();
            return takeMessage(in_).has_value();
        },
        30000);
    // A first session takes the browser a while to set up on a busy machine.
    return greeted
           && call(QStringLiteral("WebDriver:NewSession"), {{QStringLiteral("capabilities"), QJsonObject{}}}, 240000)
                  .has_value();
}

std::optional<QJsonValue> FirefoxDriver::call(const QString &command, const QJsonObject &params, int timeoutMs)
{
    const int id = nextID_++;
    const QByteArray json = QJsonDocument(QJsonArray{0, id, command, params}).toJson(QJsonDocument::Compact);
    socket_.write(QByteArray::number(json.size()) + ':' + json);
    std::optional<QJsonArray> answer;
    (void)QTest::qWaitFor(
        [&] {
            in_ += socket_.readAll();
            while (const std::optional<QByteArray> m = takeMessage(in_)) {
                const QJsonArray a = QJsonDocument::fromJson(*m).array();
                if (a.size() == 4 && a[0].toInt() == 1 && a[1].toInt() == id) {
                    answer = a;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!answer) {
        lastError_ = QStringLiteral("no answer to ") + command;
        return std::nullopt;
    }
    if (!(*answer)[2].isNull()) {
        lastError_ = QString::fromUtf8(QJsonDocument((*answer)[2].toObject()).toJson(QJsonDocument::Compact));
        return std::nullopt;
    }
    const QJsonValue result = (*answer)[3];
    // Most commands wrap their answer in "value".
    if (result.isObject() && result.toObject().contains(QLatin1String("value")))
        return result.toObject().value(QLatin1String("value"));
    return result;
}
