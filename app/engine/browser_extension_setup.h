#pragma once

#include "core/browser_kind.h"

#include <QString>

// Puts the program's browser extension where a browser finds it, in the user's own folders
// and nowhere else: the host manifest that lets the extension start the native-messaging
// host, and for the Chromium family the per-user external extension entry that installs the
// packed extension at the browser's next start. Firefox takes an extension that is not
// signed by its maker only when the user allows that, so there the user adds it by hand.
struct BrowserExtensionSetup {
    enum class Result {
        // Written; the browser adds the extension at its next start.
        installed,
        // The host manifest is written; the user adds the extension file themselves.
        addByHand,
        // The extension or the host is not part of this installation, or the user's folders
        // cannot be written.
        unavailable,
    };

    struct Places {
        // The user's home folder and configuration folder ($XDG_CONFIG_HOME or ~/.config).
        QString home;
        QString configHome;
        QString hostProgram;
        QString extensionDirectory;
    };

    // The user's folders and this installation's host and extension.
    static Places standardPlaces();
    static Result install(BrowserKind kind, const Places &places);
    // The extension file the user adds to Firefox.
    static QString firefoxPackage(const Places &places);
    // The Chromium extension's id, from the key its manifest carries; empty without one.
    static QString chromiumID(const QString &extensionDirectory);
};
