#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// One top-level window as a compositor reports it to a workspace backend that does not read
// the windows itself (GNOME Shell, KWin, wlroots). Each backend fills what its compositor
// tells; the rest keeps its default.
struct ToplevelWindow {
    enum class Kind { normal, dialog, other };

    // The compositor's own id of the window, stable while it lives.
    quint64 id = 0;
    // What the window says of its application: the GTK or sandbox application id, or the
    // compositor's application id (on Wayland usually the desktop-file ID), and the window
    // class; either may be empty.
    QString applicationID;
    QString windowClass;
    // The owning process as the compositor knows it; 0 when unknown.
    qint32 pid = 0;
    QString title;
    bool minimised = false;
    // Holds the keyboard (the compositor's active window).
    bool focused = false;
    bool fullscreen = false;
    Kind kind = Kind::normal;
    bool skipTaskbar = false;

    bool operator==(const ToplevelWindow &) const = default;
};

} // namespace platform
