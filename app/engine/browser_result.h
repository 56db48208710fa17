#pragma once

#include "core/browser_tab.h"

#include <QList>

// What one tab listing gave.
struct BrowserResult {
    enum class Kind {
        // The extension answered; `tabs` may be empty.
        tabs,
        // The extension was there and has gone while its browser runs on: removed or turned
        // off by the user.
        denied,
        // Anything else: no extension answered in time.
        noAnswer,
    };

    Kind kind = Kind::noAnswer;
    QList<BrowserTab> tabs;

    static BrowserResult withTabs(const QList<BrowserTab> &tabs) { return {Kind::tabs, tabs}; }
    static BrowserResult denied() { return {Kind::denied, {}}; }
    static BrowserResult noAnswer() { return {Kind::noAnswer, {}}; }

    bool operator==(const BrowserResult &) const = default;
};
