#pragma once

// A headless sway of the test's own, with its own runtime folder, and native Wayland test
// applications on it. sway refuses to run as root: as root, the compositor and the
// applications run as the unprivileged user scripts/setup makes.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace swaytest {

inline constexpr char kUser[] = "sorvanel-wl";

class SwayServer {
public:
    // `xwayland`: whether the compositor runs XWayland for X11 clients (the program's own
    // windows are X11 windows).
    explicit SwayServer(bool xwayland = false);
    ~SwayServer();
    SwayServer(const SwayServer &) = delete;
    SwayServer &operator=(const SwayServer &) = delete;

    // Starts the compositor and waits, bounded, for its sockets. False with `problem` set.
    bool start();
    void stop();
    QString problem() const { return problem_; }

    // The Wayland socket's full path and sway's IPC socket.
    QString waylandDisplay() const { return waylandDisplay_; }
    QString swaySocket() const { return runtime_.path() + QStringLiteral("/sway-ipc.sock"); }

    // A native Wayland test application (tests/helpers/wayland_test_client); null unless it
    // said it is ready.
    std::unique_ptr<QProcess> startClient(const QStringList &arguments) const;
    // sway's answer to a command or question, through swaymsg; empty when it gave none.
    QByteArray ask(const QStringList &arguments) const;
    // The X display XWayland serves (":N"), asked of the compositor; empty without one.
    QString xDisplay() const;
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

private:
    QProcess *asUser(const QString &program, const QStringList &arguments) const;
    QTemporaryDir runtime_;
    std::unique_ptr<QProcess> sway_;
    QString waylandDisplay_;
    QString problem_;
    unsigned uid_ = 0, gid_ = 0;
    bool dropPrivileges_ = false;
    bool xwayland_ = false;
};

} // namespace swaytest
