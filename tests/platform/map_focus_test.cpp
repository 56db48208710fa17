#include "platform/wayland/map_focus.h"

#include <gtest/gtest.h>

namespace {

using platform::MapFocus;

// One window's reports on a clock the test moves: at `ms`, whether it holds the keyboard and
// whether the compositor shows it hidden.
struct Step {
    qint64 ms;
    bool activated;
    bool hidden;
    // What report() answers: whether the keyboard it holds is the compositor's gift at the map.
    bool gift;
};

struct Case {
    const char *name;
    bool appearedLater;
    std::vector<Step> steps;
};

class MapFocusCases : public testing::TestWithParam<Case> {};

std::string caseName(const testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

TEST_P(MapFocusCases, TellsTheCompositorsGiftFromTheUsersChoice)
{
    qint64 now = 0;
    MapFocus focus([&now] { return now; });
    for (const Step &s : GetParam().steps) {
        now = s.ms;
        EXPECT_EQ(focus.report(7, s.activated, s.hidden, GetParam().appearedLater), s.gift)
            << "report at " << s.ms << " ms";
        EXPECT_EQ(focus.holdsMapFocus(7), s.gift) << "hold at " << s.ms << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, MapFocusCases,
    testing::Values(
        // Open before the first listing: whatever keyboard it holds is the user's.
        Case{"ListedAtStart", false, {{0, true, false, false}, {500, false, false, false}, {900, true, false, false}}},
        // Maps with the keyboard: the gift; once it loses the keyboard, a later focus is told.
        Case{"MapsWithTheKeyboard",
             true,
             {{0, true, false, true}, {400, false, false, false}, {800, true, false, false}}},
        // The client answers late on a busy machine: the first focus still comes from the map.
        Case{"FocusedASecondAfterItShowed", true, {{0, false, false, false}, {1200, true, false, true}}},
        // Past the span, the first focus is someone's reach.
        Case{"FocusedLongAfterItShowed", true, {{0, false, false, false}, {3500, true, false, false}}},
        // A window the user goes on working in is in front by their choice once the span is over.
        Case{"KeepsTheGiftForASpanOnly",
             true,
             {{0, true, false, true}, {2900, true, false, true}, {3100, true, false, false}}},
        // Told again that it holds the keyboard (a listing that crossed the program's hide): still the gift.
        Case{"ToldAgainBeforeTheHideTakes",
             true,
             {{0, true, false, true}, {300, true, false, true}, {600, false, true, false}}},
        // Seen hidden, then brought forward within the span: the user's reach.
        Case{"BroughtBackAfterItWasHidden",
             true,
             {{0, false, false, false}, {300, false, true, false}, {800, true, false, false}}}),
    caseName);

// The span is kSpanMs long and its last millisecond is the one before kSpanMs: a focus, or a
// gift still held, exactly kSpanMs after it began is past it.
constexpr qint64 kSpan = MapFocus::kSpanMs;
// When the late focus below comes: the gift's own span starts there, not at the window's appearing.
constexpr qint64 kLateFocus = 1000;

INSTANTIATE_TEST_SUITE_P(
    AtTheSpansLimit, MapFocusCases,
    testing::Values(
        Case{"FirstFocusAMillisecondBeforeTheLimit", true, {{0, false, false, false}, {kSpan - 1, true, false, true}}},
        Case{"FirstFocusAtTheLimit", true, {{0, false, false, false}, {kSpan, true, false, false}}},
        Case{"FirstFocusAMillisecondAfterTheLimit", true, {{0, false, false, false}, {kSpan + 1, true, false, false}}},
        Case{"GiftHeldAMillisecondBeforeTheLimit",
             true,
             {{0, false, false, false}, {kLateFocus, true, false, true}, {kLateFocus + kSpan - 1, true, false, true}}},
        Case{"GiftHeldAtTheLimit",
             true,
             {{0, false, false, false}, {kLateFocus, true, false, true}, {kLateFocus + kSpan, true, false, false}}},
        Case{
            "GiftHeldAMillisecondAfterTheLimit",
            true,
            {{0, false, false, false}, {kLateFocus, true, false, true}, {kLateFocus + kSpan + 1, true, false, false}}}),
    caseName);

TEST(MapFocus, AForgottenWindowStartsAgain)
{
    qint64 now = 0;
    MapFocus focus([&now] { return now; });
    EXPECT_TRUE(focus.report(1, true, false, true));
    EXPECT_TRUE(focus.report(2, true, false, true));
    focus.keepOnly({2});
    EXPECT_FALSE(focus.holdsMapFocus(1));
    EXPECT_TRUE(focus.holdsMapFocus(2));
    // A handle number given to a new window is a new window, with a span of its own.
    now = 10000;
    EXPECT_TRUE(focus.report(1, true, false, true));
    focus.forget(2);
    EXPECT_FALSE(focus.holdsMapFocus(2));
    focus.clear();
    EXPECT_FALSE(focus.holdsMapFocus(1));
}

} // namespace
