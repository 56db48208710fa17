#include "tests/sway/sway_server.h"

#include "tests/support/compositor_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

namespace swaytest {

SwayServer::SwayServer(bool xwayland) : xwayland_(xwayland)
{
    dropPrivileges_ = geteuid() == 0;
    if (dropPrivileges_) {
        if (const passwd *pw = getpwnam(kUser)) {
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
        }
    }
}

SwayServer::~SwayServer()
{
    stop();
}

QProcess *SwayServer::asUser(const QString &program, const QStringList &arguments) const
{
    auto *p = new QProcess;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), runtime_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("SWAYSOCK"), swaySocket());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    if (!waylandDisplay_.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QFileInfo(waylandDisplay_).fileName());
    p->setProcessEnvironment(env);
    if (dropPrivileges_) {
        // setpriv executes the program itself, so the process is the program.
        p->setProgram(QStringLiteral("setpriv"));
        p->setArguments(QStringList{QStringLiteral("--reuid=%1").arg(uid_), QStringLiteral("--regid=%1").arg(gid_),
                                    QStringLiteral("--clear-groups"), QStringLiteral("--"), program}
                        + arguments);
    } else {
        p->setProgram(program);
        p->setArguments(arguments);
    }
    return p;
}

bool SwayServer::start()
{
    if (!runtime_.isValid()) {
        problem_ = QStringLiteral("no runtime folder");
        return false;
    }
    if (dropPrivileges_ && uid_ == 0) {
        problem_ = QStringLiteral("no user %1: run scripts/setup").arg(QLatin1String(kUser));
        return false;
    }
    if (dropPrivileges_ && chown(QFile::encodeName(runtime_.path()).constData(), uid_, gid_) != 0) {
        problem_ = QStringLiteral("cannot hand the runtime folder over");
        return false;
    }
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(runtime_.path() + QStringLiteral("/config"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("output * resolution 1280x720\n"
                 "focus_on_window_activation focus\n");
    config.write(xwayland_ ? "xwayland force\n" : "xwayland disable\n");
    config.close();
    if (dropPrivileges_ && chown(QFile::encodeName(config.fileName()).constData(), uid_, gid_) != 0) {
        problem_ = QStringLiteral("cannot hand the configuration over");
        return false;
    }

    // The build folder may be out of the user's reach: the application runs from a copy.
    copyIn(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_client"));

    waylandDisplay_.clear();
    sway_.reset(asUser(QStringLiteral("sway"), {QStringLiteral("-c"), config.fileName()}));
    const compositorRoot::Command command = compositorRoot::command(sway_->program(), sway_->arguments());
    sway_->setProgram(command.program);
    sway_->setArguments(command.arguments);
    QProcessEnvironment env = sway_->processEnvironment();
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    sway_->setProcessEnvironment(env);
    sway_->setProcessChannelMode(QProcess::MergedChannels);
    sway_->start();
    const QDir dir(runtime_.path());
    const bool up = QTest::qWaitFor(
        [&] {
            if (sway_->state() == QProcess::NotRunning)
                return true;
            const QStringList sockets = dir.entryList({QStringLiteral("wayland-*")}, QDir::System);
            for (const QString &s : sockets)
                if (!s.endsWith(QLatin1String(".lock")))
                    waylandDisplay_ = dir.filePath(s);
            return !waylandDisplay_.isEmpty() && QFile::exists(swaySocket());
        },
        30000);
    if (!up || sway_->state() == QProcess::NotRunning) {
        problem_ = QStringLiteral("sway did not start: ") + QString::fromLocal8Bit(sway_->readAll().right(2000));
        waylandDisplay_.clear();
        return false;
    }
    return true;
}

void SwayServer::stop()
{
    if (!sway_)
        return;
    sway_->terminate();
    if (!sway_->waitForFinished(10000)) {
        sway_->kill();
        sway_->waitForFinished(5000);
    }
    sway_.reset();
    // A new compositor takes the same socket name.
    QFile::remove(runtime_.path() + QStringLiteral("/sway-ipc.sock"));
}

std::unique_ptr<QProcess> SwayServer::startClient(const QStringList &arguments) const
{
    std::unique_ptr<QProcess> p(asUser(runtime_.path() + QStringLiteral("/wayland_test_client"), arguments));
    p->start();
    const bool ready = QTest::qWaitFor([&] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, 30000);
    if (!ready || !p->readLine().startsWith("ready"))
        return nullptr;
    return p;
}

QByteArray SwayServer::ask(const QStringList &arguments) const
{
    std::unique_ptr<QProcess> p(
        asUser(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), swaySocket()} + arguments));
    p->start();
    if (!p->waitForFinished(10000))
        return {};
    return p->readAllStandardOutput();
}

QString SwayServer::copyIn(const QString &program) const
{
    const QString copy = runtime_.path() + QLatin1Char('/') + QFileInfo(program).fileName();
    if (!QFile::exists(copy)) {
        QFile::copy(program, copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    }
    return copy;
}

QString SwayServer::xDisplay() const
{
    if (!xwayland_)
        return {};
    // sway hands its X display to what it starts.
    const QString file = runtime_.path() + QStringLiteral("/x-display");
    QFile::remove(file);
    // XWayland serves only the compositor's user: the test's own user (root, when the
    // compositor runs as another) is let in first.
    const passwd *me = getpwuid(geteuid());
    const QString letIn =
        me ? QStringLiteral("xhost +si:localuser:%1 >/dev/null && ").arg(QString::fromLocal8Bit(me->pw_name))
           : QString();
    ask({QStringLiteral("exec"), letIn + QStringLiteral("printenv DISPLAY > %1.part && mv %1.part %1").arg(file)});
    QString display;
    (void)QTest::qWaitFor(
        [&] {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                display = QString::fromLocal8Bit(f.readAll()).trimmed();
            return !display.isEmpty();
        },
        10000);
    return display;
}

bool SwayServer::type(const QString &text) const
{
    std::unique_ptr<QProcess> p(asUser(QStringLiteral("wtype"), {QStringLiteral("--"), text}));
    p->start();
    return p->waitForFinished(10000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

bool SwayServer::key(const QString &name) const
{
    std::unique_ptr<QProcess> p(asUser(QStringLiteral("wtype"), {QStringLiteral("-k"), name}));
    p->start();
    return p->waitForFinished(10000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

} // namespace swaytest
