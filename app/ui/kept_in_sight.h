#pragma once

#include <QWidget>

// What of a page the floating panels' first places keep in sight (the page's headline and
// its first card), besides the main window's title bar, foot and rail of tabs: a widget is
// marked once, and counts while it is shown (PanelStack::keepClearOfMainWindow).
namespace keptInSight {

inline constexpr char kProperty[] = "keptInSight";

inline void mark(QWidget *widget) { widget->setProperty(kProperty, true); }
inline bool isMarked(const QWidget *widget) { return widget->property(kProperty).toBool(); }

} // namespace keptInSight
