#pragma once

#include "app/ui/binding.h"
#include "app/ui/segmented_bar.h"
#include "core/profile.h"

// The two-segment switch between Pomodoro and deep mode: a segmented bar 280 wide over
// the profile's mode. Only the mode is written; both timing sets stay in the profile.
namespace modeSwitch {

constexpr int kWidth = 280;

// "Pomodoro" / "Deep lock" in the current language.
QString title(SessionMode mode);
SegmentedBar *make(Binding<SessionMode> mode, QWidget *parent = nullptr);

} // namespace modeSwitch
