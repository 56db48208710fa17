#pragma once

#include "core/desktop_entry.h"

#include <QString>

// What a running window tells about the application behind it.
struct WindowIdentityHints {
    QString gtkApplicationID; // _GTK_APPLICATION_ID
    QString kdeDesktopFile;   // _KDE_NET_WM_DESKTOP_FILE
    QString wmClassInstance;  // WM_CLASS, first string
    QString wmClassClass;     // WM_CLASS, second string
    // The canonical path of the process's executable (/proc/PID/exe); empty when the process
    // is not local or cannot be read.
    QString executablePath;

    bool operator==(const WindowIdentityHints &) const = default;
};

struct AppIdentity {
    // The desktop-file ID; empty when the window tells nothing at all.
    QString bundleID;
    // The name to show: the desktop entry's name, else the window class.
    QString name;
    // The desktop entry the identity came from; empty when none.
    QString desktopFilePath;

    bool operator==(const AppIdentity &) const = default;
};

namespace appIdentity {

// The one way a running application is named, tried in this order: the GTK application ID,
// the KDE desktop file, a desktop entry whose StartupWMClass or ID matches WM_CLASS, a
// desktop entry whose program is the executable, and last the WM_CLASS class itself.
AppIdentity identify(const WindowIdentityHints &hints, const DesktopEntryIndex &index);

} // namespace appIdentity
