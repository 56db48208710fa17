/*
 * Builds a fixed-width segmented bar over the session modes and hands it title() as the labeller,
 * which reads the language current at each call.
 */
#include "app/main_window/mode_switch.h"

#include "app/ui/app_strings.h"

QString modeSwitch::title(SessionMode mode)
{
    const AppStrings &s = AppStrings::current();
    return mode == SessionMode::deep ? s.modeDeep : s.modePomodoro;
}

SegmentedBar *modeSwitch::make(Binding<SessionMode> mode, QWidget *parent)
{
    SegmentedBar *bar = SegmentedBar::make<SessionMode>(
        sessionMode::allCases(), std::move(mode), [](const SessionMode &m) { return title(m); }, parent);
    bar->setFixedWidth(kWidth);
    return bar;
}
