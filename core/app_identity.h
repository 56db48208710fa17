#pragma once

#include "core/desktop_entry_index.h"
#include "core/window_identity_hints.h"

#include <QString>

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
