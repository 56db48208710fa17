#include "tests/wlroots/xwayland_on_demand.h"

#include <QDir>
#include <QFile>

namespace wltest {

QString XwaylandOnDemand::heldXDisplay() const
{
    // The compositor opens XWayland's sockets itself, and starts XWayland only when the first
    // X client comes: the display is the one whose lock file names the compositor.
    const qint64 pid = compositorPid();
    const QDir tmp(QStringLiteral("/tmp"));
    for (const QString &lock : tmp.entryList({QStringLiteral(".X*-lock")}, QDir::Files | QDir::Hidden)) {
        QFile f(tmp.filePath(lock));
        // The process id, padded, and a closing null.
        if (f.open(QIODevice::ReadOnly) && pid != 0 && f.readAll().replace('\0', ' ').trimmed().toLongLong() == pid)
            return QLatin1Char(':') + lock.mid(2, lock.size() - 7);
    }
    return {};
}

void XwaylandOnDemand::addEnvironment(QProcessEnvironment &env) const
{
    // No session bus: left to find one, the compositor would start one for its X display that
    // outlives it.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(runtimeDir()));
}

bool XwaylandOnDemand::ready() const
{
    // XWayland must have answered before the compositor may be stopped: the helper that starts
    // it waits for its word, and a compositor ended sooner leaves both behind for good.
    if (xDisplay_.isEmpty()) {
        const QString display = heldXDisplay();
        if (!display.isEmpty() && letInto(display))
            xDisplay_ = display;
    }
    return !xDisplay_.isEmpty();
}

} // namespace wltest
