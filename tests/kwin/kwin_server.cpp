#include "tests/kwin/kwin_server.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTest>

namespace kwintest {

namespace {
const char kSocket[] = "kwin-test";
}

KWinServer::KWinServer() = default;

KWinServer::~KWinServer()
{
    stopKWin();
    if (bus_) {
        bus_->terminate();
        bus_->waitForFinished(5000);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("kwin-test-probe"));
}

QProcessEnvironment KWinServer::environment() const
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), runtime_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime_.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(kSocket));
    return env;
}

bool KWinServer::start()
{
    if (!runtime_.isValid())
        return false;
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    busAddress_ = QStringLiteral("unix:path=") + runtime_.path() + QStringLiteral("/bus");
    bus_ = std::make_unique<QProcess>();
    bus_->setProgram(QStringLiteral("dbus-daemon"));
    bus_->setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--address=") + busAddress_});
    bus_->start();
    if (!QTest::qWaitFor([&] { return QFile::exists(runtime_.path() + QStringLiteral("/bus")); }, 10000)) {
        problem_ = QStringLiteral("the session bus did not start");
        return false;
    }
    QDir().mkpath(runtime_.path() + QStringLiteral("/kwin"));
    const QString copy = runtime_.path() + QStringLiteral("/kwin/kwin_wayland");
    if (!QFile::copy(QStringLiteral("/usr/bin/kwin_wayland"), copy)) {
        problem_ = QStringLiteral("kwin_wayland is not installed: run scripts/setup");
        return false;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    return startKWin();
}

bool KWinServer::startKWin()
{
    kwin_ = std::make_unique<QProcess>();
    kwin_->setProcessEnvironment(environment());
    kwin_->setProcessChannelMode(QProcess::MergedChannels);
    kwin_->setProgram(runtime_.path() + QStringLiteral("/kwin/kwin_wayland"));
    kwin_->setArguments({QStringLiteral("--virtual"), QStringLiteral("--width"), QStringLiteral("1280"), QStringLiteral("--height"),
                         QStringLiteral("720"), QStringLiteral("--socket"), QLatin1String(kSocket)});
    kwin_->start();
    QDBusConnection probe = QDBusConnection::connectToBus(busAddress_, QStringLiteral("kwin-test-probe"));
    const bool up = QTest::qWaitFor(
        [&] {
            return kwin_->state() == QProcess::NotRunning
                   || (probe.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin"))
                       && QFile::exists(runtime_.path() + QLatin1Char('/') + QLatin1String(kSocket)));
        },
        60000);
    if (!up || kwin_->state() == QProcess::NotRunning) {
        problem_ = QStringLiteral("KWin did not start: ") + QString::fromLocal8Bit(kwin_->readAll().right(3000));
        return false;
    }
    return true;
}

void KWinServer::stopKWin()
{
    if (!kwin_)
        return;
    kwin_->terminate();
    if (!kwin_->waitForFinished(10000)) {
        kwin_->kill();
        kwin_->waitForFinished(5000);
    }
    kwin_.reset();
}

QDBusConnection KWinServer::connect(const QString &name) const { return QDBusConnection::connectToBus(busAddress_, name); }

std::unique_ptr<QProcess> KWinServer::startClient(const QStringList &arguments) const
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment());
    p->setProgram(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_client"));
    p->setArguments(arguments);
    p->start();
    const bool ready = QTest::qWaitFor([&] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, 30000);
    if (!ready || !p->readLine().startsWith("ready"))
        return nullptr;
    return p;
}

} // namespace kwintest
