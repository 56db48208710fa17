// What a window and an application are, read from the values of the window's properties.
#include "platform/x11/app_standing.h"
#include "platform/x11/window_states.h"

#include <gtest/gtest.h>

namespace {

using platform::ActivationPolicy;
using platform::AppWindow;
using platform::WindowKind;
using platform::WindowStateValues;
using WmState = platform::WindowHiddenFacts::WmState;

// Numbers a server might give the names; none of them is a number of another name.
platform::WindowStateAtoms atoms()
{
    // Types, states and actions get separate ranges, so a value looked up in the wrong list
    // matches nothing instead of passing by luck.
    platform::WindowStateAtoms a;
    a.typeNormal = 101;
    a.typeDialog = 102;
    a.typeDesktop = 103;
    a.typeDock = 104;
    a.typeNotification = 105;
    a.typeUtility = 106;
    a.typeToolbar = 107;
    a.typeMenu = 108;
    a.typeSplash = 109;
    a.stateSkipTaskbar = 201;
    a.stateHidden = 202;
    a.actionMinimize = 301;
    return a;
}

// Neither number is given out by `atoms()`: they stand for names a window may carry but the reader
// does not know, and must be stepped over without ending the search.
constexpr quint32 kUnknownType = 199;
constexpr quint32 kOtherState = 299;

// The order of `types` matters, since the window lists them by preference. `transient` says
// whether the window names a parent at all.
struct KindRow {
    const char *name;
    QList<quint32> types;
    bool transient;
    WindowKind kind;
};

class WindowKindOf : public ::testing::TestWithParam<KindRow> {};

TEST_P(WindowKindOf, TheFirstTypeUnderstoodWins)
{
    const KindRow &row = GetParam();
    WindowStateValues values;
    values.types = row.types;
    // Without a parent the list stays empty. The parent is only a fallback: {101} with a parent
    // stays normal, while no type, or only the unknown 199, becomes a dialog because of it.
    if (row.transient)
        values.transientFor = {0x400001};
    // For {199, 104} the first number matches no type, so the next one decides and the window is a
    // dock. For {102, 101} both are known and the earlier one wins, giving a dialog.
    EXPECT_EQ(platform::windowStatesOf(values, atoms()).kind, row.kind);
}

// Utility, toolbar, menu and splash windows share the kind `other`, so a caller cannot tell them
// apart by kind afterwards.
INSTANTIATE_TEST_SUITE_P(Rows, WindowKindOf,
                         ::testing::Values(KindRow{"NoType", {}, false, WindowKind::normal},
                                           KindRow{"NoTypeTransient", {}, true, WindowKind::dialog},
                                           KindRow{"NormalThoughTransient", {101}, true, WindowKind::normal},
                                           KindRow{"Dialog", {102}, false, WindowKind::dialog},
                                           KindRow{"Desktop", {103}, false, WindowKind::desktop},
                                           KindRow{"Dock", {104}, false, WindowKind::dock},
                                           KindRow{"Notification", {105}, false, WindowKind::notification},
                                           KindRow{"Utility", {106}, false, WindowKind::other},
                                           KindRow{"Toolbar", {107}, false, WindowKind::other},
                                           KindRow{"Menu", {108}, false, WindowKind::other},
                                           KindRow{"Splash", {109}, false, WindowKind::other},
                                           // A program names a type of its own first, and a standard one after it.
                                           KindRow{"UnknownThenDock", {kUnknownType, 104}, false, WindowKind::dock},
                                           KindRow{"UnknownOnlyTransient", {kUnknownType}, true, WindowKind::dialog},
                                           KindRow{"DialogBeforeNormal", {102, 101}, false, WindowKind::dialog}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WindowStatesOf, ReadsTheStatesDesktopParentAndMinimising)
{
    WindowStateValues values;
    // The unknown state comes first to show that the two known ones are still found behind it. The
    // full list, 299 included, is also expected back unchanged in `s.states`.
    values.states = {kOtherState, 201, 202};
    // The first number is the state, here 3 for iconic. The 0 behind it must not be read as a
    // state, since 0 alone would mean withdrawn.
    values.wmState = {3, 0};
    // With two values given, only the first is taken as the parent.
    values.transientFor = {0x400001, 0x400002};
    values.desktop = {2};
    values.actions = QList<quint32>{301, 302};
    const platform::WindowStates s = platform::windowStatesOf(values, atoms());
    EXPECT_TRUE(s.skipTaskbar);
    EXPECT_TRUE(s.facts.netHidden);
    EXPECT_EQ(s.facts.wmState, WmState::iconic);
    EXPECT_EQ(s.facts.desktop, std::optional<quint32>(2));
    EXPECT_EQ(s.transientFor, 0x400001u);
    EXPECT_EQ(s.states, values.states);
    EXPECT_TRUE(s.minimisable);
    // The desktop comparison in `isMinimised` therefore needs this field filled in separately;
    // left unset, an iconic window counts as minimised whatever its own desktop.
    EXPECT_FALSE(s.facts.currentDesktop) << "the current desktop is the root's, not the window's";
}

// An unset `expected` means that no usable state was read, which is kept apart from the real state
// `withdrawn`.
struct WmStateRow {
    const char *name;
    QList<quint32> wmState;
    std::optional<WmState> expected;
};

class WmStateOf : public ::testing::TestWithParam<WmStateRow> {};

TEST_P(WmStateOf, OnlyTheThreeIcccmStatesAreRead)
{
    WindowStateValues values;
    values.wmState = GetParam().wmState;
    // An empty list must give no state rather than a read past its end, and a number outside 0, 1
    // and 3 gives none either. A list of one number is enough: {3} is iconic.
    EXPECT_EQ(platform::windowStatesOf(values, atoms()).facts.wmState, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, WmStateOf,
                         ::testing::Values(WmStateRow{"None", {}, std::nullopt},
                                           WmStateRow{"Withdrawn", {0}, WmState::withdrawn},
                                           WmStateRow{"Normal", {1, 0}, WmState::normal},
                                           WmStateRow{"Iconic", {3}, WmState::iconic},
                                           // 2 was the zoomed state, long gone.
                                           WmStateRow{"Zoomed", {2}, std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

// `actions` has three meanings: unset when there is no list, empty when a list allows nothing, and
// otherwise the actions offered.
struct MinimiseRow {
    const char *name;
    std::optional<QList<quint32>> actions;
    bool minimisable;
};

class MinimisableOf : public ::testing::TestWithParam<MinimiseRow> {};

TEST_P(MinimisableOf, AWindowManagerThatListsNoActionsOffersEverything)
{
    WindowStateValues values;
    values.actions = GetParam().actions;
    EXPECT_EQ(platform::windowStatesOf(values, atoms()).minimisable, GetParam().minimisable);
}

// The empty list is spelled `QList<quint32>{}` because a bare {} would leave the optional unset
// and turn this row into a second "NoList", with the opposite answer.
INSTANTIATE_TEST_SUITE_P(Rows, MinimisableOf,
                         ::testing::Values(MinimiseRow{"NoList", std::nullopt, true},
                                           MinimiseRow{"EmptyList", QList<quint32>{}, false},
                                           MinimiseRow{"ListWithoutMinimise", QList<quint32>{302, 303}, false},
                                           MinimiseRow{"ListWithMinimise", QList<quint32>{302, 301}, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// `windows` are all the windows of one application; `policy` and `hidden` are judged from them
// together.
struct StandingRow {
    const char *name;
    QList<AppWindow> windows;
    ActivationPolicy policy;
    bool hidden;
};

class AppStandingOf : public ::testing::TestWithParam<StandingRow> {};

TEST_P(AppStandingOf, FollowsTheRegularWindowsFirst)
{
    const StandingRow &row = GetParam();
    // Normal and dialog windows that do not skip the taskbar make the application regular, and
    // then they alone decide `hidden`. Failing those, other windows except docks and desktops make
    // it an accessory; with neither it is prohibited. `hidden` is true when none of the deciding
    // windows is in sight, so {kMinimised, kShownUtility} is regular and hidden.
    const platform::AppStanding standing = platform::appStandingOf(row.windows);
    EXPECT_EQ(standing.policy, row.policy);
    EXPECT_EQ(standing.hidden, row.hidden);
}

// The values are the kind, whether the window skips the taskbar, and whether it is hidden. The
// rows below differ only in how they combine these windows.
const AppWindow kShown{WindowKind::normal, false, false};
const AppWindow kMinimised{WindowKind::normal, false, true};
const AppWindow kShownDialog{WindowKind::dialog, false, false};
const AppWindow kShownSkipTaskbar{WindowKind::normal, true, false};
const AppWindow kShownUtility{WindowKind::other, false, false};
const AppWindow kHiddenUtility{WindowKind::other, false, true};
const AppWindow kDock{WindowKind::dock, false, false};
const AppWindow kHiddenDesktop{WindowKind::desktop, false, true};

// The last two rows share a policy but not `hidden`: a dock in sight keeps it false, while an
// empty list has nothing in sight and gives true.
INSTANTIATE_TEST_SUITE_P(
    Rows, AppStandingOf,
    ::testing::Values(StandingRow{"OneShownWindow", {kShown}, ActivationPolicy::regular, false},
                      StandingRow{"AllRegularMinimised", {kMinimised, kMinimised}, ActivationPolicy::regular, true},
                      StandingRow{"OneOfTwoShown", {kMinimised, kShown}, ActivationPolicy::regular, false},
                      StandingRow{"ADialogIsRegular", {kShownDialog}, ActivationPolicy::regular, false},
                      // A toolbox left in sight does not make a minimised application shown.
                      StandingRow{
                          "MinimisedBesideAShownUtility", {kMinimised, kShownUtility}, ActivationPolicy::regular, true},
                      StandingRow{"SkipTaskbarOnly", {kShownSkipTaskbar}, ActivationPolicy::accessory, false},
                      StandingRow{"UtilitiesAllHidden", {kHiddenUtility}, ActivationPolicy::accessory, true},
                      StandingRow{"UtilityBesideADock", {kDock, kShownUtility}, ActivationPolicy::accessory, false},
                      StandingRow{"ShellWindowsOnly", {kDock, kHiddenDesktop}, ActivationPolicy::prohibited, false},
                      StandingRow{"NoWindows", {}, ActivationPolicy::prohibited, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AppKeyOf, TheProcessElseTheLeaderElseTheWindowNeverANumberOfAProcess)
{
    // A known process wins even when a leader is given, so all windows of one process share a key.
    EXPECT_EQ(platform::appKeyOf(0x400001, 1234, 0x500000), 1234);
    // Without a process the leader's id is used, negated so that it cannot equal a process number.
    // Windows under the same leader still fall together.
    EXPECT_EQ(platform::appKeyOf(0x400001, 0, 0x500000), -0x500000);
    EXPECT_EQ(platform::appKeyOf(0x400001, 0, 0), -0x400001);
    // The high bit of an id would make a positive number, a process's.
    EXPECT_LT(platform::appKeyOf(0x80000001u, 0, 0), 0);
    // The leader's id needs the same care as the window's: plain 32-bit negation of 0x80000005
    // would give 0x7FFFFFFB, which is positive.
    EXPECT_LT(platform::appKeyOf(0x400001, 0, 0x80000005u), 0);
}

TEST(WmClassOf, SplitsTheInstanceAndTheClass)
{
    using Pair = std::pair<QString, QString>;
    // The length is passed because the text holds a zero byte; without it the array would end
    // after "gedit". Here 5 + 1 + 5 + 1 makes 12, the closing zero included, and that zero must
    // not end up in the class.
    EXPECT_EQ(platform::wmClassOf(QByteArray("gedit\0Gedit\0", 12)), Pair("gedit", "Gedit"));
    // The closing zero is absent this time (9 + 1 + 7 = 17), so the class runs to the end of the
    // data.
    EXPECT_EQ(platform::wmClassOf(QByteArray("navigator\0Firefox", 17)), Pair("navigator", "Firefox"));
    // With no zero byte the whole text is the instance and the class stays empty.
    EXPECT_EQ(platform::wmClassOf(QByteArray("only")), Pair("only", ""));
    EXPECT_EQ(platform::wmClassOf(QByteArray()), Pair("", ""));
}

} // namespace
