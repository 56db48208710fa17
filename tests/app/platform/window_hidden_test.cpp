// Whether a window is minimised, from what the window manager wrote on it and the root.
#include "platform/x11/window_hidden.h"

#include <gtest/gtest.h>

namespace {

using platform::kAllDesktops;
using platform::WindowHiddenFacts;
using WmState = WindowHiddenFacts::WmState;

// The four values after the name are what is known about a window, `minimised` the answer
// expected. An unset optional means the property could not be read, which differs from desktop 0,
// so rows that mean the first desktop write 0u.
struct HiddenRow {
    const char *name;
    std::optional<WmState> wmState;
    bool netHidden;
    std::optional<quint32> desktop;
    std::optional<quint32> current;
    bool minimised;
};

class WindowHidden : public ::testing::TestWithParam<HiddenRow> {};

TEST_P(WindowHidden, FollowsTheStatesAndTheDesktops)
{
    const HiddenRow &row = GetParam();
    WindowHiddenFacts facts;
    facts.wmState = row.wmState;
    facts.netHidden = row.netHidden;
    facts.desktop = row.desktop;
    facts.currentDesktop = row.current;
    // In these rows `netHidden` decides alone when set. Otherwise only an iconic window can count
    // as minimised, and it stops counting when both desktops are known, differ, and the window is
    // not on `kAllDesktops`. Iconic on desktop 1 while 0 is current gives false; the same window
    // with `netHidden` gives true.
    EXPECT_EQ(platform::isMinimised(facts), row.minimised);
}

// The last argument turns each row's `name` into the end of its test name, so names must be unique
// and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, WindowHidden,
    ::testing::Values(HiddenRow{"NormalHere", WmState::normal, false, 0u, 0u, false},
                      HiddenRow{"IconicAndHiddenHere", WmState::iconic, true, 0u, 0u, true},
                      // A window manager that writes only the older state.
                      HiddenRow{"OnlyIconicHere", WmState::iconic, false, 1u, 1u, true},
                      HiddenRow{"OnlyIconicWithoutDesktops", WmState::iconic, false, std::nullopt, std::nullopt, true},
                      HiddenRow{"OnlyIconicWindowDesktopUnknown", WmState::iconic, false, std::nullopt, 0u, true},
                      HiddenRow{"OnlyIconicCurrentDesktopUnknown", WmState::iconic, false, 1u, std::nullopt, true},
                      // Iconic because its desktop is not the one shown: a switch brings it into sight.
                      HiddenRow{"IconicOnAnotherDesktop", WmState::iconic, false, 1u, 0u, false},
                      HiddenRow{"MinimisedOnAnotherDesktop", WmState::iconic, true, 1u, 0u, true},
                      HiddenRow{"IconicOnEveryDesktop", WmState::iconic, false, kAllDesktops, 1u, true},
                      HiddenRow{"NormalOnEveryDesktop", WmState::normal, false, kAllDesktops, 1u, false},
                      HiddenRow{"NormalOnAnotherDesktop", WmState::normal, false, 2u, 0u, false},
                      HiddenRow{"HiddenWithoutIcccmState", std::nullopt, true, 0u, 0u, true},
                      HiddenRow{"NoStateAtAll", std::nullopt, false, 0u, 0u, false},
                      HiddenRow{"Withdrawn", WmState::withdrawn, false, 0u, 0u, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
