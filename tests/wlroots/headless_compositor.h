#pragma once

// A headless wlroots compositor of the test's own, with its own runtime folder, and native
// Wayland test applications on it. Some of these compositors refuse to run as root (sway):
// as root, the compositor and the applications run as the unprivileged user scripts/setup
// makes. Each compositor says how it is started and what it needs besides its Wayland
// socket.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace wltest {

inline constexpr char kUser[] = "sorvanel-wl";

// A test window's process, told to quit when it goes (while its compositor still runs).
struct QuitWindow {
    void operator()(QProcess *p) const
    {
        p->write("quit\n");
        p->waitForFinished(3000);
        delete p;
    }
};
using TestWindow = std::unique_ptr<QProcess, QuitWindow>;

class HeadlessCompositor {
public:
    virtual ~HeadlessCompositor();
    HeadlessCompositor(const HeadlessCompositor &) = delete;
    HeadlessCompositor &operator=(const HeadlessCompositor &) = delete;

    // Starts the compositor and waits, bounded, for it to be ready. False with `problem` set.
    bool start();
    void stop();
    QString problem() const { return problem_; }

    // The Wayland socket's full path.
    QString waylandDisplay() const { return waylandDisplay_; }
    // The X display XWayland serves (":N"), open to this process too; empty without one.
    virtual QString xDisplay() const = 0;

    // A native Wayland test application (tests/helpers/wayland_test_client); null unless it
    // said it is ready.
    std::unique_ptr<QProcess> startClient(const QStringList &arguments) const;
    // A native Wayland window of an application that follows orders on its standard input
    // and prints what is typed into it (tests/helpers/wayland_test_window); null unless it
    // said it is shown.
    TestWindow startWindow(const QString &appId, const QString &title) const;
    // Types the text on a virtual keyboard of the compositor's seat, as the user would.
    bool type(const QString &text) const;
    // Presses one key by its name ("Escape", "Return") on that keyboard.
    bool key(const QString &name) const;
    // Runs a program as the compositor's user, in its environment (for a program of the
    // build tree: the copy in the runtime folder that `copyIn` made).
    QProcess *run(const QString &program, const QStringList &arguments) const { return asUser(program, arguments); }
    // A copy of a built program where the compositor's user can run it; its path.
    QString copyIn(const QString &program) const;
    QString runtimeDir() const { return runtime_.path(); }
    // Runs a program as the compositor's user and waits, bounded, for its end; whether it
    // succeeded. Its standard output goes to `output` when given.
    bool runToEnd(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
                  const QProcessEnvironment &extra = {}) const;

protected:
    // `name`: the compositor's name in problems; `xwayland`: whether it runs XWayland for X11
    // clients (the program's own windows are X11 windows).
    HeadlessCompositor(QString name, bool xwayland);

    // Writes the compositor's configuration into the runtime folder and gives its command
    // line: the program, then its arguments. Empty, with `problem_` set, when it cannot.
    virtual QStringList command() = 0;
    // Whether the compositor is ready once its Wayland socket is there.
    virtual bool ready() const { return true; }
    // What the compositor's user's programs find in their environment besides the basics.
    virtual void addEnvironment(QProcessEnvironment &) const {}
    // After the compositor ended: what a new one would find in its way is removed.
    virtual void stopped() {}

    // Writes a file the compositor's user owns into the runtime folder; its path, or empty.
    QString writeOwned(const QString &name, const QByteArray &content);
    // What the compositor wrote on its standard output and error so far.
    QByteArray output() const;
    // The compositor's process; 0 when it does not run.
    qint64 compositorPid() const;
    // Lets this process's user into the X display the compositor's user owns, once the X
    // server answers; whether it did.
    bool letInto(const QString &display) const;
    QProcess *asUser(const QString &program, const QStringList &arguments) const;

    bool xwayland_ = false;
    QString problem_;

private:
    QString name_;
    QTemporaryDir runtime_;
    std::unique_ptr<QProcess> compositor_;
    mutable QByteArray output_;
    QString waylandDisplay_;
    unsigned uid_ = 0, gid_ = 0;
    bool dropPrivileges_ = false;
};

} // namespace wltest
