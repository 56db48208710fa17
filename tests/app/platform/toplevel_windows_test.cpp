// How a compositor's window list becomes the workspace's applications, and what changed.
#include "platform/toplevel_windows.h"

#include <gtest/gtest.h>

namespace {

using platform::ActivationPolicy;
using platform::RunningApp;
using platform::ToplevelWindow;
using Kind = ToplevelWindow::Kind;

// The defaults describe an ordinary window that shows and has no focus, so a case spells out only
// what it is about. The application ID stays empty.
ToplevelWindow window(quint64 id, const QString &cls, qint32 pid, bool minimised = false, Kind kind = Kind::normal,
                      bool skipTaskbar = false, bool focused = false)
{
    ToplevelWindow w;
    w.id = id;
    w.windowClass = cls;
    w.pid = pid;
    w.minimised = minimised;
    w.kind = kind;
    w.skipTaskbar = skipTaskbar;
    w.focused = focused;
    return w;
}

// Prefers the application ID and falls back to the window class. As window() sets no ID, the class
// decides in these tests, and the result does not depend on the applications installed on the
// machine.
AppIdentity byClass(const ToplevelWindow &w)
{
    return {w.applicationID.isEmpty() ? w.windowClass : w.applicationID, w.windowClass, {}};
}

// Process ids are positive, so with the default of -1 no process counts as this program.
QList<RunningApp> group(const QList<ToplevelWindow> &windows, qint32 self = -1)
{
    return platform::toplevelApps::group(windows, byClass, [self](qint32 pid) { return pid == self; });
}

// Seven windows become five applications, in the order in which their first windows appear: 100,
// 200, 300, 400 and 500. An application is regular once one of its windows is a normal one that
// the taskbar shows, and hidden only when none of its windows is showing.
TEST(ToplevelApps, GroupsWindowsByProcessAndTellsPolicyAndHidden)
{
    const QList<RunningApp> apps = group(
        {
            window(1, QStringLiteral("editor"), 100),
            window(2, QStringLiteral("editor"), 100, true, Kind::dialog),
            window(3, QStringLiteral("palette"), 200, false, Kind::other),
            window(4, QStringLiteral("tray"), 300, false, Kind::normal, true),
            window(5, QStringLiteral("player"), 400, true),
            window(6, QStringLiteral("player"), 400, true, Kind::other),
            window(7, QStringLiteral("quenlow"), 500),
        },
        500);
    ASSERT_EQ(apps.size(), 5);
    EXPECT_EQ(apps[0].pid, 100);
    EXPECT_EQ(apps[0].bundleID, QStringLiteral("editor"));
    EXPECT_TRUE(apps[0].isRegular());
    // One window still shows: not hidden.
    EXPECT_FALSE(apps[0].isHidden);
    // Process 200 has a single window, and it is of another kind, so nothing makes it regular.
    EXPECT_EQ(apps[1].activationPolicy, ActivationPolicy::accessory);
    // Skip-taskbar windows alone do not make an application regular.
    EXPECT_EQ(apps[2].activationPolicy, ActivationPolicy::accessory);
    // Both windows of process 400 are minimised, so it is hidden. Its normal window still makes it
    // regular, whatever the second one is.
    EXPECT_TRUE(apps[3].isHidden);
    EXPECT_TRUE(apps[3].isRegular());
    EXPECT_TRUE(apps[4].isThisProgram);
    EXPECT_FALSE(apps[0].isThisProgram);
}

// A pid of 0 means the compositor named no process. The key that replaces it has to come from the
// application's identity and not from a window's id or place in the list, or the application could
// not be matched between two lists.
TEST(ToplevelApps, WindowsWithoutAProcessKeepAStableNegativeKeyPerApplication)
{
    const QList<RunningApp> first =
        group({window(1, QStringLiteral("remote"), 0), window(2, QStringLiteral("remote"), 0),
               window(3, QStringLiteral("other"), 0)});
    // Windows 1 and 2 share a class and fall together, while window 3 stands alone.
    ASSERT_EQ(first.size(), 2);
    EXPECT_LT(first[0].pid, 0);
    EXPECT_LT(first[1].pid, 0);
    EXPECT_NE(first[0].pid, first[1].pid);
    // The same application later, with its first window gone, keeps its key.
    const QList<RunningApp> later = group({window(2, QStringLiteral("remote"), 0)});
    EXPECT_EQ(later[0].pid, first[0].pid);
}

TEST(ToplevelApps, TheFocusedShowingWindowNamesTheFrontmost)
{
    const QList<ToplevelWindow> windows = {window(1, QStringLiteral("a"), 10),
                                           window(2, QStringLiteral("b"), 20, false, Kind::normal, false, true)};
    const QList<RunningApp> apps = group(windows);
    const std::optional<RunningApp> front = platform::toplevelApps::frontmost(windows, apps, byClass);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, 20);
    // A focused window that is minimised is in front of nothing.
    QList<ToplevelWindow> gone = windows;
    // The window keeps its focus flag, so only the minimised state can rule it out. The
    // applications are grouped again from the changed list, so that both arguments describe the
    // same moment.
    gone[1].minimised = true;
    EXPECT_FALSE(platform::toplevelApps::frontmost(gone, group(gone), byClass));
}

// An application counts as launched when it is new and has a window showing, and as shown when it
// was hidden before and no longer is. Hiding and quitting are reported as neither.
TEST(ToplevelApps, TellsNewApplicationsAndHiddenOnesThatShowAgain)
{
    // Application 10 starts out hidden and 20 showing, so each case changes one thing against this
    // pair.
    const QList<RunningApp> before =
        group({window(1, QStringLiteral("a"), 10, true), window(2, QStringLiteral("b"), 20)});
    const struct {
        const char *name;
        QList<ToplevelWindow> after;
        QList<qint32> launched, shown;
    } cases[] = {
        {"nothing changed", {window(1, QStringLiteral("a"), 10, true), window(2, QStringLiteral("b"), 20)}, {}, {}},
        {"a hidden one shows", {window(1, QStringLiteral("a"), 10), window(2, QStringLiteral("b"), 20)}, {}, {10}},
        {"a new one comes",
         {window(1, QStringLiteral("a"), 10, true), window(2, QStringLiteral("b"), 20),
          window(3, QStringLiteral("c"), 30)},
         {30},
         {}},
        // Born minimised: told when it first shows, not now.
        {"a new one comes minimised",
         {window(1, QStringLiteral("a"), 10, true), window(2, QStringLiteral("b"), 20),
          window(3, QStringLiteral("c"), 30, true)},
         {},
         {}},
        {"a showing one hides",
         {window(1, QStringLiteral("a"), 10, true), window(2, QStringLiteral("b"), 20, true)},
         {},
         {}},
        {"one quits", {window(2, QStringLiteral("b"), 20)}, {}, {}},
    };
    for (const auto &c : cases) {
        // Only the later list differs between cases. For "a hidden one shows", 10 goes from hidden
        // to showing and lands in shown, while 20 is the same in both lists and appears in neither
        // result.
        const platform::toplevelApps::Changes changes = platform::toplevelApps::compare(before, group(c.after));
        QList<qint32> launched, shown;
        for (const RunningApp &a : changes.launched)
            launched.append(a.pid);
        for (const RunningApp &a : changes.shown)
            shown.append(a.pid);
        EXPECT_EQ(launched, c.launched) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

// The process decides first, then the application, and last the window's own id. Two windows of
// class "a" with pids 10 and 0 therefore stay apart, since nothing tells that the second belongs
// to process 10. Two windows that tell nothing stay apart as well, instead of merging under one
// empty name.
TEST(ToplevelApps, AWindowBelongsToItsProcessElseToItsApplicationElseToItself)
{
    const struct {
        const char *name;
        ToplevelWindow a, b;
        bool together;
    } cases[] = {
        {"one process, two classes", window(1, QStringLiteral("a"), 10), window(2, QStringLiteral("b"), 10), true},
        {"two processes, one class", window(1, QStringLiteral("a"), 10), window(2, QStringLiteral("a"), 20), false},
        {"no process, one class", window(1, QStringLiteral("a"), 0), window(2, QStringLiteral("a"), 0), true},
        {"no process, two classes", window(1, QStringLiteral("a"), 0), window(2, QStringLiteral("b"), 0), false},
        {"nothing told of either", window(1, {}, 0), window(2, {}, 0), false},
        {"a process and none, one class", window(1, QStringLiteral("a"), 10), window(2, QStringLiteral("a"), 0), false},
    };
    for (const auto &c : cases) {
        const QList<RunningApp> apps = group({c.a, c.b});
        EXPECT_EQ(apps.size(), c.together ? 1 : 2) << c.name;
        // keyOf() must draw the same line as group(), or a window looked up by its key would land
        // in the wrong application.
        EXPECT_EQ(platform::toplevelApps::keyOf(c.a, byClass(c.a)) == platform::toplevelApps::keyOf(c.b, byClass(c.b)),
                  c.together)
            << c.name;
        // 0 already stands for a window without a known process, so no application may carry it as
        // its key.
        for (const RunningApp &app : apps)
            EXPECT_NE(app.pid, 0) << c.name << ": a stand-in is negative, never 0";
    }
}

} // namespace
