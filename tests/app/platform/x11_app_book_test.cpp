// The X11 workspace's book of windows and applications: the order a hidden application's
// windows come back in, which window is brought forward, and when an application is gone.
#include "platform/x11/x11_app_book.h"

#include <gtest/gtest.h>

namespace {

using platform::WindowKind;
using platform::X11AppBook;

class X11AppBookTest : public ::testing::Test {
protected:
    // A window of application `key`, the dialog of `parent` when given.
    void add(quint32 w, qint32 key, WindowKind kind = WindowKind::normal, quint32 parent = 0, bool skipTaskbar = false)
    {
        X11AppBook::Window window;
        window.window = w;
        window.key = key;
        window.info.kind = kind;
        window.info.transientFor = parent;
        window.info.skipTaskbar = skipTaskbar;
        book.add(window, [] { return X11AppBook::App{}; });
    }
    const X11AppBook::App &app(qint32 key) const { return book.apps.find(key).value(); }

    X11AppBook book;
};

TEST_F(X11AppBookTest, DialogsComeAfterTheWindowTheyBelongTo)
{
    // Listed as the window manager came upon them: a dialog of a dialog first.
    add(30, 7, WindowKind::dialog, 20);
    add(20, 7, WindowKind::dialog, 10);
    add(10, 7);
    // A dialog of a window of another application, and one of itself.
    add(40, 7, WindowKind::dialog, 99);
    add(50, 7, WindowKind::dialog, 50);
    EXPECT_EQ(book.parentsFirst(app(7)), (QList<quint32>{10, 40, 20, 30, 50}));
}

TEST_F(X11AppBookTest, OnlyADialogOfAnotherWindowOfItsApplicationFollowsItsParent)
{
    add(10, 7);
    add(20, 7, WindowKind::dialog, 10);
    add(30, 7, WindowKind::dialog, 30);
    add(40, 7, WindowKind::dialog, 99);
    add(99, 8);
    const auto follows = [this](quint32 w) { return book.followsParent(app(7), book.windows[w]); };
    EXPECT_FALSE(follows(10));
    EXPECT_TRUE(follows(20));
    EXPECT_FALSE(follows(30)) << "a window that names itself as its parent";
    EXPECT_FALSE(follows(40)) << "the parent belongs to another application";
}

struct BestRow {
    const char *name;
    QList<quint32> stacking;
    quint32 best;
};

class BestWindow : public X11AppBookTest, public ::testing::WithParamInterface<BestRow> {};

TEST_P(BestWindow, TheTopmostRegularWindowElseTheTopmostOtherButTheShells)
{
    add(10, 7);
    add(20, 7);
    add(30, 7, WindowKind::other);
    add(40, 7, WindowKind::dock);
    add(50, 7, WindowKind::normal, 0, true);
    EXPECT_EQ(book.bestWindow(app(7), GetParam().stacking), GetParam().best);
}

INSTANTIATE_TEST_SUITE_P(Rows, BestWindow,
                         ::testing::Values(BestRow{"TopmostRegular", {10, 20, 30, 40, 50}, 20},
                                           BestRow{"OtherOrder", {20, 10}, 10},
                                           // The window manager has not stacked them yet.
                                           BestRow{"NoStacking", {}, 10}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(X11AppBookTest, OnlyShellWindowsGiveNothingToBringForward)
{
    add(40, 7, WindowKind::dock);
    EXPECT_EQ(book.bestWindow(app(7), {40}), 0u);
    EXPECT_EQ(book.frontKeyFor(40), std::nullopt);
    add(10, 8);
    EXPECT_EQ(book.frontKeyFor(10), std::optional<qint32>(8));
    EXPECT_EQ(book.frontKeyFor(11), std::nullopt);
}

TEST_F(X11AppBookTest, AnApplicationIsAnnouncedOnceWhileItsProcessRuns)
{
    X11AppBook::Window first;
    first.window = 10;
    first.key = 7;
    int made = 0;
    const auto make = [&made] {
        ++made;
        return X11AppBook::App{};
    };
    EXPECT_TRUE(book.add(first, make));
    X11AppBook::Window second = first;
    second.window = 11;
    EXPECT_FALSE(book.add(second, make)) << "a second window of the same application";
    EXPECT_EQ(made, 1);
    EXPECT_EQ(app(7).windows, (QList<quint32>{10, 11}));

    // The process swaps its windows: gone with its last window, not launched again.
    book.forget({10, 11}, [](qint32) { return true; });
    EXPECT_FALSE(book.apps.contains(7));
    EXPECT_TRUE(book.appOrder.isEmpty());
    EXPECT_FALSE(book.add(first, make));
    // Its process ended: the number is free for a new launch.
    book.forget({10}, [](qint32) { return false; });
    EXPECT_TRUE(book.add(first, make));
}

TEST_F(X11AppBookTest, AnApplicationStaysWhileItHasAWindow)
{
    add(10, 7);
    add(11, 7);
    add(20, 8);
    book.forget({10, 20}, [](qint32) { return false; });
    EXPECT_EQ(app(7).windows, QList<quint32>{11});
    EXPECT_EQ(book.appOrder, QList<qint32>{7});
    EXPECT_FALSE(book.windows.contains(10));
    EXPECT_TRUE(book.windows.contains(11));
}

TEST_F(X11AppBookTest, ARunningAppIsJudgedFromItsWindows)
{
    add(10, 7);
    add(11, 7, WindowKind::other);
    book.windows[10].hidden = true;
    const platform::RunningApp r = book.runningApp(app(7));
    EXPECT_EQ(r.pid, 7);
    EXPECT_TRUE(r.isRegular());
    EXPECT_TRUE(r.isHidden);
    EXPECT_EQ(book.find(r), &app(7));
    platform::RunningApp unknown;
    unknown.pid = 9;
    EXPECT_EQ(book.find(unknown), nullptr);
}

} // namespace
