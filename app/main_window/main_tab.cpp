/*
 * Holds the fixed facts about the tabs: their order, titles and symbol names. Titles are looked up
 * at each call, so a caller must ask again after a language change.
 */
#include "app/main_window/main_tab.h"

#include "app/ui/app_strings.h"

const QList<MainTab> &mainTab::allCases()
{
    // Built once, on the first call, so the returned reference stays valid.
    static const QList<MainTab> all{MainTab::start, MainTab::profiles, MainTab::thoughts, MainTab::stats,
                                    MainTab::settings};
    return all;
}

QString mainTab::title(MainTab tab)
{
    const AppStrings &s = AppStrings::current();
    switch (tab) {
    case MainTab::start: return s.tabStart;
    case MainTab::profiles: return s.tabProfiles;
    case MainTab::thoughts: return s.tabThoughts;
    case MainTab::stats: return s.tabStats;
    case MainTab::settings: return s.tabSettings;
    }
    // Reached only for a value outside the enum.
    return {};
}

QString mainTab::symbol(MainTab tab)
{
    switch (tab) {
    case MainTab::start: return QStringLiteral("play.fill");
    case MainTab::profiles: return QStringLiteral("square.stack.3d.up.fill");
    case MainTab::thoughts: return QStringLiteral("lightbulb.fill");
    case MainTab::stats: return QStringLiteral("chart.bar.fill");
    case MainTab::settings: return QStringLiteral("slider.horizontal.3");
    }
    return {};
}
