#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// One top-level window as a compositor reports it to a workspace backend that does not read
// the windows itself (GNOME Shell, KWin, wlroots).
struct ToplevelWindow {
    enum class Kind { normal, dialog, other };

    // The compositor's own id of the window, stable while it lives.
    quint64 id = 0;
    // What the window says of its application: the GTK or sandbox application id, and the
    // window class (on Wayland the xdg app id); either may be empty.
    QString applicationID;
    QString windowClass;
    // The owning process as the compositor knows it; 0 when unknown.
    qint32 pid = 0;
    QString title;
    bool minimised = false;
    bool focused = false;
    Kind kind = Kind::normal;
    bool skipTaskbar = false;

    bool operator==(const ToplevelWindow &) const = default;
};

} // namespace platform
