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

// The reading of a tab listing in its line form: one line per window, the window id, "|||",
// the active tab's address.
struct BrowserScripts {
    // Lines split at the first "|||"; lines without it are skipped.
    static QList<BrowserTab> parseTabs(const QString &output);
};
