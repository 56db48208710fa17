/*
 * Runs a compositor in a runtime folder of its own, which is also the home of its clients and
 * holds the config and the copied programs. start() prepares the folder, takes the command line
 * from the derived class and polls until a Wayland socket exists and ready() agrees. Clients and
 * tools are then built by asUser(), with the same environment and account. When the test runs as
 * root, that account is another one, so what root writes must be handed over or made readable to
 * others.
 */
#include "tests/wlroots/headless_compositor.h"

#include "tests/support/compositor_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

namespace wltest {

HeadlessCompositor::HeadlessCompositor(QString name, bool xwayland) : xwayland_(xwayland), name_(std::move(name))
{
    dropPrivileges_ = geteuid() == 0;
    if (dropPrivileges_) {
        if (const passwd *pw = getpwnam(kUser)) {
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
        }
    }
}

HeadlessCompositor::~HeadlessCompositor()
{
    stop();
}

// Builds the process without starting it; the caller owns it. The environment begins empty, so the
// test's own DISPLAY or WAYLAND_DISPLAY does not leak in.
QProcess *HeadlessCompositor::asUser(const QString &program, const QStringList &arguments) const
{
    auto *p = new QProcess;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), runtime_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Clients look the bare name up in XDG_RUNTIME_DIR: a path ending in /wayland-1 is passed as
    // wayland-1. The compositor itself gets none, because start() clears the path first.
    if (!waylandDisplay_.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QFileInfo(waylandDisplay_).fileName());
    addEnvironment(env);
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

// Returns the full path, or an empty string with the reason in problem_.
QString HeadlessCompositor::writeOwned(const QString &name, const QByteArray &content)
{
    QFile file(runtime_.path() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        problem_ = QStringLiteral("cannot write ") + name;
        return {};
    }
    file.close();
    if (dropPrivileges_ && chown(QFile::encodeName(file.fileName()).constData(), uid_, gid_) != 0) {
        problem_ = QStringLiteral("cannot hand %1 over").arg(name);
        return {};
    }
    return file.fileName();
}

bool HeadlessCompositor::start()
{
    if (!runtime_.isValid()) {
        problem_ = QStringLiteral("no runtime folder");
        return false;
    }
    // Switching to uid 0 would drop nothing, and the compositor would run as root.
    if (dropPrivileges_ && uid_ == 0) {
        problem_ = QStringLiteral("no user %1: run scripts/setup").arg(QLatin1String(kUser));
        return false;
    }
    if (dropPrivileges_ && chown(QFile::encodeName(runtime_.path()).constData(), uid_, gid_) != 0) {
        problem_ = QStringLiteral("cannot hand the runtime folder over");
        return false;
    }
    // A runtime folder is meant to be open to its owner alone.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Asked for only now because command() may write files into the folder, which has to be valid
    // and handed over by then.
    const QStringList line = command();
    if (line.isEmpty())
        return false;

    // The build folder may be out of the user's reach: the application runs from a copy.
    copyIn(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_client"));

    // Forgets the previous run, so that a restart neither passes on the old display nor takes it
    // for the new one.
    waylandDisplay_.clear();
    output_.clear();
    compositor_.reset(asUser(line.first(), line.mid(1)));
    // From the newer generation's root where the test runs there.
    const compositorRoot::Command root = compositorRoot::command(compositor_->program(), compositor_->arguments());
    compositor_->setProgram(root.program);
    compositor_->setArguments(root.arguments);
    QProcessEnvironment env = compositor_->processEnvironment();
    // No screen, graphics card or input device is needed with these.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    compositor_->setProcessEnvironment(env);
    compositor_->setProcessChannelMode(QProcess::MergedChannels);
    compositor_->start();
    const QDir dir(runtime_.path());
    const bool up = QTest::qWaitFor(
        [&] {
            // An early exit ends the wait too, so a crash is reported at once and not after 30
            // seconds. That is why the state is checked again below.
            if (compositor_->state() == QProcess::NotRunning)
                return true;
            // Sockets are not regular files; QDir::System is what makes them show up in the list.
            const QStringList sockets = dir.entryList({QStringLiteral("wayland-*")}, QDir::System);
            for (const QString &s : sockets)
                if (!s.endsWith(QLatin1String(".lock")))
                    waylandDisplay_ = dir.filePath(s);
            return !waylandDisplay_.isEmpty() && ready();
        },
        30000);
    if (!up || compositor_->state() == QProcess::NotRunning) {
        problem_ = name_ + QStringLiteral(" did not start: ") + QString::fromLocal8Bit(output().right(2000));
        waylandDisplay_.clear();
        return false;
    }
    return true;
}

// Does nothing when no compositor is held. SIGTERM comes first, so the compositor can clean up; it
// is killed after ten seconds. Output that output() has not yet collected is lost with the process
// object, and stopped() runs once that object is gone.
void HeadlessCompositor::stop()
{
    if (!compositor_)
        return;
    compositor_->terminate();
    if (!compositor_->waitForFinished(10000)) {
        compositor_->kill();
        compositor_->waitForFinished(5000);
    }
    compositor_.reset();
    stopped();
}

QByteArray HeadlessCompositor::output() const
{
    // readAll() empties the process's buffer, so the text is gathered in output_ and repeated
    // calls still return all of it.
    if (compositor_)
        output_ += compositor_->readAll();
    return output_;
}

qint64 HeadlessCompositor::compositorPid() const
{
    return compositor_ ? compositor_->processId() : 0;
}

// Needs the copy that start() made. The client's first line must begin with "ready"; an exit,
// another line or 30 seconds of silence gives null, and destroying the QProcess kills a client
// still running.
std::unique_ptr<QProcess> HeadlessCompositor::startClient(const QStringList &arguments) const
{
    std::unique_ptr<QProcess> p(asUser(runtime_.path() + QStringLiteral("/wayland_test_client"), arguments));
    p->start();
    const bool ready = QTest::qWaitFor([&] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, 30000);
    if (!ready || !p->readLine().startsWith("ready"))
        return nullptr;
    return p;
}

TestWindow HeadlessCompositor::startWindow(const QString &appId, const QString &title) const
{
    const QString program = copyIn(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_window"));
    TestWindow p(asUser(program, {appId, title}));
    QProcessEnvironment env = p->processEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    p->setProcessEnvironment(env);
    p->start();
    const bool shown = QTest::qWaitFor([&] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, 30000);
    if (!shown || !p->readLine().startsWith("shown"))
        return nullptr;
    return p;
}

// An existing copy is reused, also after a restart. It belongs to the test's user, so the
// compositor's user reads and runs it through the rights for others.
QString HeadlessCompositor::copyIn(const QString &program) const
{
    const QString copy = runtime_.path() + QLatin1Char('/') + QFileInfo(program).fileName();
    if (!QFile::exists(copy)) {
        QFile::copy(program, copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    }
    return copy;
}

// True only for a normal exit with code 0 within ten seconds. `out` is filled on failure too, and
// `extra` overrides variables set by asUser().
bool HeadlessCompositor::runToEnd(const QString &program, const QStringList &arguments, QByteArray *out,
                                  const QProcessEnvironment &extra) const
{
    std::unique_ptr<QProcess> p(asUser(program, arguments));
    if (!extra.isEmpty()) {
        QProcessEnvironment env = p->processEnvironment();
        env.insert(extra);
        p->setProcessEnvironment(env);
    }
    p->start();
    const bool ended = p->waitForFinished(10000);
    if (out)
        *out = p->readAllStandardOutput();
    return ended && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

bool HeadlessCompositor::letInto(const QString &display) const
{
    // XWayland serves only the compositor's user: the test's own user (root, when the
    // compositor runs as another) is let in. Either way the X server has answered after it.
    const passwd *me = getpwuid(geteuid());
    QStringList arguments;
    // For root this becomes +si:localuser:root.
    if (me && dropPrivileges_)
        arguments.append(QStringLiteral("+si:localuser:%1").arg(QString::fromLocal8Bit(me->pw_name)));
    QProcessEnvironment env;
    env.insert(QStringLiteral("DISPLAY"), display);
    return runToEnd(QStringLiteral("xhost"), arguments, nullptr, env);
}

bool HeadlessCompositor::type(const QString &text) const
{
    // The "--" lets text such as "-k" be typed instead of read as an option.
    return runToEnd(QStringLiteral("wtype"), {QStringLiteral("--"), text});
}

bool HeadlessCompositor::key(const QString &name) const
{
    return runToEnd(QStringLiteral("wtype"), {QStringLiteral("-k"), name});
}

} // namespace wltest
