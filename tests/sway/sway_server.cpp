/*
 * Supplies what is particular to sway in the base class's start and stop: the config and command
 * line, the sign of readiness and the removal of the IPC socket. Questions go through swaymsg to
 * that same socket.
 */
#include "tests/sway/sway_server.h"

#include <QFile>
#include <QTest>

namespace swaytest {

QStringList SwayServer::command()
{
    // `force` starts XWayland with sway instead of at the first X client.
    const QString config =
        writeOwned(QStringLiteral("config"), QByteArray("output * resolution 1280x720\n"
                                                        "focus_on_window_activation focus\n")
                                                 + (xwayland_ ? "xwayland force\n" : "xwayland disable\n"));
    if (config.isEmpty())
        return {};
    return {QStringLiteral("sway"), QStringLiteral("-c"), config};
}

bool SwayServer::ready() const
{
    return QFile::exists(swaySocket());
}

void SwayServer::addEnvironment(QProcessEnvironment &env) const
{
    // sway creates its socket at this path, and clients find it by the same variable.
    env.insert(QStringLiteral("SWAYSOCK"), swaySocket());
}

void SwayServer::stopped()
{
    // A new compositor takes the same socket name.
    QFile::remove(swaySocket());
}

QByteArray SwayServer::ask(const QStringList &arguments) const
{
    QByteArray answer;
    runToEnd(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), swaySocket()} + arguments, &answer);
    return answer;
}

QString SwayServer::xDisplay() const
{
    if (!xwayland_)
        return {};
    // sway hands its X display to what it starts.
    const QString file = runtimeDir() + QStringLiteral("/x-display");
    // An answer left by an earlier call would end the wait below at once.
    QFile::remove(file);
    // The rename makes the file appear only when complete, so the poll never reads half a name.
    ask({QStringLiteral("exec"), QStringLiteral("printenv DISPLAY > %1.part && mv %1.part %1").arg(file)});
    QString display;
    (void)QTest::qWaitFor(
        [&] {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                display = QString::fromLocal8Bit(f.readAll()).trimmed();
            return !display.isEmpty();
        },
        10000);
    return !display.isEmpty() && letInto(display) ? display : QString();
}

} // namespace swaytest
