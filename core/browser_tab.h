#pragma once

#include <QString>

// One browser window's id and the address of its active tab, as a listing gives it.
struct BrowserTab {
    QString windowID;
    QString url;
    // The browser's own front window (the one it last had in focus).
    bool front = false;

    bool operator==(const BrowserTab &) const = default;
};
