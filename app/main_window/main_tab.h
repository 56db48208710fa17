#pragma once

#include <QList>
#include <QString>

// The main window's tabs, in the order of the rail. Never stored: every launch opens on
// the start tab.
enum class MainTab { start, profiles, thoughts, stats, settings };

namespace mainTab {

const QList<MainTab> &allCases();
// The tab's title in the current language.
QString title(MainTab tab);
// The name of the tab's symbol in the symbol table.
QString symbol(MainTab tab);

} // namespace mainTab
