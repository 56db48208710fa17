/*
 * Checks how ToplevelBook turns single window reports into applications and into notices of what
 * was launched, shown or activated. The helpers build a window, set its state and report it under
 * an id; a later report with the same id updates that window. The notices compare a report with
 * what the book already knows, so the order of reports within a test matters, and the rows of a
 * step table build on one another. Each test has a book of its own, so nothing carries over
 * between tests.
 */
#include "platform/wayland/toplevel_book.h"

#include <gtest/gtest.h>

namespace {

using platform::RunningApp;
using platform::ToplevelBook;
using platform::ToplevelWindow;

constexpr qint32 kOwnPid = 4242;

// A pid of 0 stands for a compositor that names no process, which makes the book group the window
// by its application id.
ToplevelWindow window(const char *appId, const char *title = "t", qint32 pid = 0)
{
    ToplevelWindow f;
    f.applicationID = QString::fromLatin1(appId);
    f.title = QString::fromLatin1(title);
    f.pid = pid;
    return f;
}

// Works on its own copy, so the same base window can be reported in several states.
ToplevelWindow with(ToplevelWindow f, bool activated, bool minimised)
{
    f.focused = activated;
    f.minimised = minimised;
    return f;
}

// The window reported under the backend's id for it.
ToplevelBook::Notices report(ToplevelBook &book, quint64 id, ToplevelWindow w)
{
    w.id = id;
    return book.report(w);
}

// Keeps the order of the list, so comparisons made with it check the order of the applications as
// well as their ids.
QStringList ids(const QList<RunningApp> &apps)
{
    QStringList out;
    for (const RunningApp &a : apps)
        out.append(a.bundleID);
    return out;
}

TEST(ToplevelBook, GroupsWindowsIntoApplicationsWithStableStandInPids)
{
    ToplevelBook book(kOwnPid, QStringLiteral("sorvanel"));
    // The .desktop ending is dropped from the id, which is why window 2 below, reported without
    // it, joins the same application. With no better name known, the title Draft serves as the
    // name.
    const auto first = report(book, 1, window("org.example.Writer.desktop", "Draft"));
    ASSERT_EQ(first.launched.size(), 1);
    EXPECT_EQ(first.launched.first().bundleID, QStringLiteral("org.example.Writer"));
    EXPECT_EQ(first.launched.first().name, QStringLiteral("Draft"));
    const qint32 writer = first.launched.first().pid;
    EXPECT_LT(writer, 0) << "no process is named: the pid is a stand-in";

    // A second window of the same id joins the application: nothing new is launched.
    EXPECT_TRUE(report(book, 2, window("org.example.Writer", "Notes")).launched.isEmpty());
    const auto chat = report(book, 3, window("org.example.Chatter"));
    ASSERT_EQ(chat.launched.size(), 1);
    EXPECT_NE(chat.launched.first().pid, writer);
    // A process the compositor names groups by itself, whatever its id says.
    const auto real = report(book, 4, window("org.example.Writer", "Other copy", 777));
    ASSERT_EQ(real.launched.size(), 1);
    EXPECT_EQ(real.launched.first().pid, 777);

    EXPECT_EQ(ids(book.applications()),
              (QStringList{"org.example.Writer", "org.example.Chatter", "org.example.Writer"}));
    EXPECT_EQ(book.windowsOf(writer), (QList<quint64>{1, 2}));
    // The stand-in holds while one window lives, even the first one gone.
    book.remove(1);
    EXPECT_EQ(book.windowsOf(writer), (QList<quint64>{2}));
    // Window 2 must keep the pid that callers were given while window 1 was there, or what they
    // hold would point at nothing.
    EXPECT_EQ(book.applicationOf(2)->pid, writer);
}

TEST(ToplevelBook, NoticesFollowWhatChanged)
{
    // The three numbers are the notices expected from that one report, not running totals.
    struct Step {
        const char *what;
        quint64 window;
        bool activated, minimised;
        int launched, shown, activatedNotices;
    };
    // One blocked application through a session: its windows hidden, one mapped by itself,
    // one brought back by the user.
    const Step steps[] = {
        {"first window, active", 1, true, false, 1, 0, 1},
        {"the same state again", 1, true, false, 0, 0, 0},
        {"minimised", 1, false, true, 0, 0, 0},
        {"a window mapped by itself while hidden", 2, false, false, 0, 1, 0},
        {"that one minimised too", 2, false, true, 0, 0, 0},
        {"the user brings the first back", 1, true, false, 0, 1, 1},
        {"the second comes back while the first is in sight", 2, false, false, 0, 0, 0},
    };
    // One book lives through all the rows. After row 3 the only window is minimised, so the
    // application is hidden and window 2 appearing in row 4 gives one shown notice. Row 5 hides it
    // again, and row 6 gives both shown and activated. In row 7 the application is already in
    // sight, so window 2 coming back gives none.
    ToplevelBook book(kOwnPid, QStringLiteral("sorvanel"));
    for (const Step &s : steps) {
        const auto n = report(book, s.window, with(window("org.example.Chatter"), s.activated, s.minimised));
        EXPECT_EQ(n.launched.size(), s.launched) << s.what;
        EXPECT_EQ(n.shown.size(), s.shown) << s.what;
        EXPECT_EQ(n.activated.size(), s.activatedNotices) << s.what;
    }
}

TEST(ToplevelBook, FrontmostIsTheOneActiveWindowInSight)
{
    ToplevelBook book(kOwnPid, QStringLiteral("sorvanel"));
    report(book, 1, with(window("a"), true, false));
    // Compositors may report the new active window before the old one's change.
    report(book, 2, with(window("b"), true, false));
    ASSERT_TRUE(book.frontmost());
    EXPECT_EQ(book.frontmost()->bundleID, QStringLiteral("b"));
    // Nothing was reported about window 1 since; the report of window 2 as active took the focus
    // from it, so two windows are not active at once.
    EXPECT_FALSE(book.window(1)->focused);
    // Still flagged as active, but minimised. The front is then empty and does not fall back to
    // window 1.
    report(book, 2, with(window("b"), true, true));
    EXPECT_FALSE(book.frontmost()) << "a minimised window is not in front";
}

TEST(ToplevelBook, AWindowWithdrawnByTheBackendCountsAsHiddenUntilActivated)
{
    ToplevelBook book(kOwnPid, QStringLiteral("sorvanel"));
    report(book, 1, with(window("org.example.Chatter"), true, false));
    // The window loses activation before it is withdrawn, so that the later active report is a
    // real change and earns its notice.
    report(book, 1, with(window("org.example.Chatter"), false, false));
    // The last report still says the window is not minimised, so only the withdrawn mark makes the
    // application hidden.
    book.setWithdrawn(1, true);
    EXPECT_TRUE(book.applications().first().isHidden);
    EXPECT_TRUE(book.isWithdrawn(1));
    // An active report lifts the mark without a call to setWithdrawn, and counts as the
    // application being shown again.
    const auto back = report(book, 1, with(window("org.example.Chatter"), true, false));
    EXPECT_EQ(back.shown.size(), 1);
    EXPECT_EQ(back.activated.size(), 1);
    EXPECT_FALSE(book.isWithdrawn(1));
    EXPECT_FALSE(book.applications().first().isHidden);
}

TEST(ToplevelBook, ReportsOfGoneOrUnknownWindowsChangeNothing)
{
    ToplevelBook book(kOwnPid, QStringLiteral("sorvanel"));
    book.remove(99);
    // Marking an unknown id must not create an entry for it, which the checks below would find.
    book.setWithdrawn(99, true);
    EXPECT_TRUE(book.applications().isEmpty());
    EXPECT_FALSE(book.window(99));
    EXPECT_FALSE(book.applicationOf(99));
    EXPECT_FALSE(book.isWithdrawn(99));
    report(book, 1, window("a"));
    book.remove(1);
    // A second removal of the same window is harmless, so a backend may report a close twice.
    book.remove(1);
    EXPECT_TRUE(book.applications().isEmpty());
    EXPECT_TRUE(book.windowsOf(-2).isEmpty());
}

TEST(ToplevelBook, ThisProgramsWindowsAreMarked)
{
    ToplevelBook book(kOwnPid, QStringLiteral("sorvanel"));
    // Through XWayland the id is the window class, capitalised.
    EXPECT_TRUE(report(book, 1, window("Sorvanel")).launched.first().isThisProgram);
    // The id does not match here; the process id alone is enough to mark the window.
    EXPECT_TRUE(report(book, 2, window("whatever", "t", kOwnPid)).launched.first().isThisProgram);
    // The name must match as a whole: sharing only its beginning does not make a window this
    // program's.
    EXPECT_FALSE(report(book, 3, window("sorvanel-other")).launched.first().isThisProgram);
}

TEST(ToplevelBook, FiveHundredWindows)
{
    // Ids 0 to 499 spread over 50 application ids give 10 windows each; app0, for one, gets 0, 50
    // and so on up to 450.
    ToplevelBook book(kOwnPid, QStringLiteral("sorvanel"));
    for (quint64 i = 0; i < 500; ++i)
        report(book, i, window(qPrintable(QStringLiteral("app%1").arg(i % 50))));
    EXPECT_EQ(book.applications().size(), 50);
    EXPECT_EQ(book.windowsOf(book.applications().first().pid).size(), 10);
    for (quint64 i = 0; i < 500; i += 2)
        book.remove(i);
    // 50 is even, so an even window id always falls to an even-numbered application. Removing the
    // even ids empties 25 applications entirely and leaves the 25 odd ones with all their windows.
    EXPECT_EQ(book.applications().size(), 25);
}

TEST(ToplevelBook, AnApplicationIsToldOfOnceWhenItFirstShows)
{
    struct Step {
        const char *what;
        quint64 window;
        const char *appId;
        bool activated, minimised;
        int launched, shown;
    };
    // An application first seen minimised gives no notice at all, and its first appearance then
    // counts as shown, not launched. One first seen in sight counts as launched only.
    const Step steps[] = {
        {"born minimised: not launched yet", 1, "org.example.Player", false, true, 0, 0},
        {"its first window shows", 1, "org.example.Player", false, false, 0, 1},
        {"a second window of it", 2, "org.example.Player", false, false, 0, 0},
        {"another application, in sight", 3, "org.example.Chatter", true, false, 1, 0},
        {"a window without an id is an application of its own", 4, "", false, false, 1, 0},
        {"and so is the next one", 5, "", false, false, 1, 0},
    };
    ToplevelBook book(kOwnPid, QStringLiteral("sorvanel"));
    for (const Step &s : steps) {
        const auto n = report(book, s.window, with(window(s.appId), s.activated, s.minimised));
        EXPECT_EQ(n.launched.size(), s.launched) << s.what;
        EXPECT_EQ(n.shown.size(), s.shown) << s.what;
    }
    // Player with its two windows, Chatter, and one application for each of the two windows
    // without an id.
    EXPECT_EQ(book.applications().size(), 4);
}

// A compositor that tells the whole list at once (GNOME Shell) puts it in place of what was
// known, in its own order, and names the applications its own way: by the window's class
// here, and this program by its processes.
TEST(ToplevelBook, AWholeListReplacesWhatWasKnownUnderTheBackendsOwnNames)
{
    ToplevelBook book(kOwnPid, {});
    // The first function supplies the identity in place of the application id, the second decides
    // by pid which windows are this program's. Process 31 is marked below although the book was
    // given another pid as its own.
    book.identifyBy(
        [](const ToplevelWindow &w) {
            return AppIdentity{w.windowClass, w.windowClass, {}};
        },
        [](qint32 pid) { return pid == 31; });
    // The application id is set to a word that must not turn up in the results, which proves that
    // the class is used.
    const auto of = [](quint64 id, const char *windowClass, qint32 pid, bool focused) {
        ToplevelWindow w = window("ignored", "t", pid);
        w.id = id;
        w.windowClass = QString::fromLatin1(windowClass);
        w.focused = focused;
        return w;
    };
    report(book, 9, window("gone"));
    // The ids come as 3, 1, 2 on purpose: the applications must follow the order of the list, not
    // that of the ids.
    book.replace({of(3, "Writer", 30, false), of(1, "Shields", 31, false), of(2, "Chatter", 0, true)});
    EXPECT_EQ(ids(book.applications()), (QStringList{"Writer", "Shields", "Chatter"}));
    EXPECT_FALSE(book.window(9)) << "what the list leaves out is gone";
    EXPECT_EQ(book.frontmost()->bundleID, QStringLiteral("Chatter"));
    EXPECT_TRUE(book.applicationOf(1)->isThisProgram);
    EXPECT_FALSE(book.applicationOf(3)->isThisProgram);
    EXPECT_EQ(book.windowsOf(30), (QList<quint64>{3}));

    book.clear();
    EXPECT_TRUE(book.applications().isEmpty());
    EXPECT_FALSE(book.frontmost());
}

} // namespace
