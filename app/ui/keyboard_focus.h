#pragma once

#include <Qt>

// A control draws its focus ring only when the keyboard brought the focus to it (Tab,
// Shift+Tab, a shortcut), never after a click.
namespace keyboardFocus {

inline bool cameFromKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace keyboardFocus
