#pragma once

#include "core/browser_kind.h"

#include <QList>
#include <QString>

// One browser window's id and the address of its active tab, as a listing gives it.
struct BrowserTab {
    QString windowID;
    QString url;
    // The browser's own front window (the one it last had in focus).
    bool front = false;

    bool operator==(const BrowserTab &) const = default;
};

// The script texts that list and blank browser tabs, and the reading of their output.
struct BrowserScripts {
    // One line per window: the window id, "|||", the active tab's address.
    static QString listTabs(BrowserKind kind);
    // Points the active tab of one window at "about:blank". Only the digits of the id reach
    // the script, so nothing read from a browser can change the script's text.
    static QString blankTab(BrowserKind kind, const QString &windowID);
    // Lines split at the first "|||"; lines without it are skipped.
    static QList<BrowserTab> parseTabs(const QString &output);
    // The script tool's error number for a refused scripting permission.
    static bool isPermissionDenied(const QString &errorOutput);
};
