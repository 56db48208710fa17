#pragma once

#include "core/browser_tab.h"

#include <QList>
#include <QString>

// The reading of a tab listing in its line form: one line per window, the window id, "|||",
// the active tab's address.
struct BrowserScripts {
    // Lines split at the first "|||"; lines without it are skipped.
    static QList<BrowserTab> parseTabs(const QString &output);
};
