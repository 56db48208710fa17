// The main window as the program hosts it: where it opens and comes back, its taskbar
// entry during a session, closing it, its menu and its keys.
#include "core/segment.h"
#include "tests/app/app_delegate_fixture.h"

namespace {

using namespace delegatetest;

// Covers a first opening: fit gets no position and centres the framed window, then returns the
// content rectangle inside it. With the frame on 1600x1000 the outer size is 982x871, so the outer
// corner is (309, 64), the half pixel dropped, and the content starts 1 and 24 further in, at
// (310, 88). A side too long for the work area is cut to the area less the frame: 768 - 29 = 739.
TEST(MainWindowPlacementTest, CentredOnItsScreenAndShrunkToItsWorkArea)
{
    // The content asked for 980 x 842 (820 and a menu bar); openbox's frame around it.
    const QSize wanted(980, 842);
    // Left, top, right, bottom: the frame adds 2 to the width and 29 to the height.
    const QMargins frame(1, 24, 1, 5);
    const struct {
        const char *name;
        QRect area;
        QMargins frame;
        QSize content;
        QRect at;
    } cases[] = {
        {"room to spare", QRect(0, 0, 1600, 1000), {}, wanted, QRect(310, 79, 980, 842)},
        {"room to spare, framed", QRect(0, 0, 1600, 1000), frame, wanted, QRect(310, 88, 980, 842)},
        {"screen to the right, below a panel", QRect(1600, 30, 1920, 1050), {}, wanted, QRect(2070, 134, 980, 842)},
        {"narrower than the window", QRect(0, 0, 800, 1000), {}, wanted, QRect(0, 79, 800, 842)},
        {"narrower, to the right", QRect(800, 0, 800, 1000), frame, wanted, QRect(801, 88, 798, 842)},
        {"lower than the window", QRect(0, 24, 1280, 700), {}, wanted, QRect(150, 24, 980, 700)},
        {"a laptop, framed", QRect(0, 0, 1366, 768), frame, wanted, QRect(193, 24, 980, 739)},
        {"a small laptop below a strip", QRect(0, 26, 1280, 694), frame, wanted, QRect(150, 50, 980, 665)},
        {"exactly the window", QRect(0, 0, 980, 842), {}, wanted, QRect(0, 0, 980, 842)},
        {"exactly the frame", QRect(10, 10, 982, 871), frame, wanted, QRect(11, 34, 980, 842)},
    };
    for (const auto &c : cases) {
        const QRect at = WindowPlace::fit(c.area, c.frame, c.content);
        EXPECT_EQ(at, c.at) << c.name;
        // The frame is added back because the whole window, title bar included, must lie in the
        // work area; checking the content alone would let the title bar slip under a panel.
        EXPECT_TRUE(c.area.contains(at.marginsAdded(c.frame))) << c.name;
    }
}

// Here a kept position is passed along, and fit moves the window only as far as needed. The area
// spans y 24 to 768, so a 500 high content wanted at y 400 ends up at 768 - 5 - 500 = 263, and one
// too far right at x 1366 - 1 - 800 = 565. A height that can't fit is cut first, 744 - 29 = 715,
// and then starts at the top.
TEST(MainWindowPlacementTest, AKeptPlaceStaysWhereTheWorkAreaHoldsIt)
{
    const QRect area(0, 24, 1366, 744);
    const QMargins frame(1, 24, 1, 5);
    const struct {
        const char *name;
        QRect content;
        QRect at;
    } cases[] = {
        {"inside", QRect(101, 124, 800, 500), QRect(101, 124, 800, 500)},
        {"title bar above the top", QRect(101, 4, 800, 500), QRect(101, 48, 800, 500)},
        {"bottom below the work area", QRect(101, 400, 800, 500), QRect(101, 263, 800, 500)},
        {"hanging over the left", QRect(-300, 124, 800, 500), QRect(1, 124, 800, 500)},
        {"hanging over the right", QRect(1000, 124, 800, 500), QRect(565, 124, 800, 500)},
        {"taller than the work area", QRect(101, 124, 800, 900), QRect(101, 48, 800, 715)},
    };
    for (const auto &c : cases) {
        // The last argument is the corner of the frame, not of the content, so the frame's left
        // and top margins are taken off the content's corner. Both numbers must follow `frame`
        // above.
        const QRect at = WindowPlace::fit(area, frame, c.content.size(), c.content.topLeft() - QPoint(1, 24));
        EXPECT_EQ(at, c.at) << c.name;
        EXPECT_TRUE(area.contains(at.marginsAdded(frame))) << c.name;
    }
}

// The page gets what remains of the work area after the frame and the menu bar, capped at the
// wanted minimum. For the small laptop that is 694 - 29 - 23 = 642 high, while the width stays
// 900; at 800x600 both sides give way, to 798 and 548.
TEST(MainWindowPlacementTest, ThePagesMinimumGivesWayToASmallWorkArea)
{
    const QSize minimum(900, 680);
    const QMargins frame(1, 24, 1, 5);
    // The width is 0 because the menu bar lies above the page and takes only height from it.
    const QSize menuBar(0, 23);
    const struct {
        const char *name;
        QRect area;
        QSize page;
    } cases[] = {
        {"room to spare", QRect(0, 0, 1920, 1080), QSize(900, 680)},
        {"a laptop", QRect(0, 0, 1366, 768), QSize(900, 680)},
        {"a small laptop below a strip", QRect(0, 26, 1280, 694), QSize(900, 642)},
        {"narrow and low", QRect(0, 0, 800, 600), QSize(798, 548)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowPlace::pageMinimum(c.area, frame, menuBar, minimum), c.page) << c.name;
}

// ---------------------------------------------------------------- main window and taskbar entry

TEST_F(AppDelegateTest, SessionTakesTheTaskbarEntryAwayAndGivesItBackOnce)
{
    ASSERT_TRUE(launch());
    ASSERT_EQ(countLog(QStringLiteral("activation regular")), 1);
    ASSERT_EQ(countLog(QStringLiteral("activation accessory")), 0);

    engine().begin(makeSession({Segment{SegmentKind::work, 60}}));
    EXPECT_TRUE(delegate->isAccessory());
    EXPECT_FALSE(delegate->mainWindow()->isVisible());
    EXPECT_EQ(countLog(QStringLiteral("main window hidden")), 1);
    // Ticks and explicit refreshes inside the 60 second segment must leave the accessory count at
    // 1.
    for (int t = 1; t < 10; ++t)
        tickAt(t);
    delegate->refreshActivationPolicy();
    delegate->refreshActivationPolicy();
    EXPECT_EQ(countLog(QStringLiteral("activation accessory")), 1);

    // One second past the only segment, so the session has ended by itself.
    tickAt(61);
    EXPECT_FALSE(delegate->isAccessory());
    EXPECT_EQ(countLog(QStringLiteral("activation regular")), 2);
    EXPECT_EQ(countLog(QStringLiteral("activation accessory")), 1);
    // The end of a session does not bring the window back.
    EXPECT_FALSE(delegate->mainWindow()->isVisible());
    delegate->refreshActivationPolicy();
    EXPECT_EQ(countLog(QStringLiteral("activation regular")), 2);
}

// The emergency exit ends the session with no summary: the main window comes back with a
// fresh start page, so the program does not vanish from the screen. So it does in a copy the
// watchdog started, which opened no window before.
TEST_F(AppDelegateTest, TheEmergencyExitBringsTheMainWindowBack)
{
    for (const bool byWatchdog : {false, true}) {
        SCOPED_TRACE(byWatchdog ? "watchdog copy" : "launched by the user");
        // Both passes expect exactly one log line at the end, so the second must start without the
        // first one's delegate, data or advanced clock. The delegate goes before the directory it
        // works on.
        delegate.reset();
        QDir(dataDir).removeRecursively();
        clock.set(kT0);
        if (byWatchdog) {
            // The saved session is already 60 seconds old at launch and has 1740 left, enough to
            // outlast the tick to 200 below.
            saveSession(makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 60));
            ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
            ASSERT_TRUE(engine().isActive());
            EXPECT_EQ(delegate->mainWindow(), nullptr);
        } else {
            ASSERT_TRUE(launch());
            engine().begin(makeSession({Segment{SegmentKind::work, 1800}}));
            ASSERT_FALSE(delegate->mainWindow()->isVisible());
        }
        engine().beginEmergencyExit();
        ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::emergencyExit);
        // Cancelled, the exit leaves the window away: the session goes on.
        engine().cancelEmergencyExit();
        QApplication::processEvents();
        // In the watchdog pass there may still be no window at all, which counts as away just as a
        // hidden one does.
        EXPECT_TRUE(!delegate->mainWindow() || !delegate->mainWindow()->isVisible());

        engine().beginEmergencyExit();
        // Second 200 lies well inside the 1800 second session, so it is the confirmation below
        // that ends it and not the end of its time.
        tickAt(200);
        engine().confirmEmergencyExit(QStringLiteral("the school called"));
        ASSERT_FALSE(engine().isActive());
        ASSERT_TRUE(engine().overlay().isNone());
        // The window is looked up anew on each try: in the watchdog pass the pointer is null until
        // the exit has created one.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return delegate->mainWindow() && delegate->mainWindow()->isVisible(); }, 10000));
        auto *view = qobject_cast<MainView *>(delegate->mainWindow()->centralWidget());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->tab(), MainTab::start);
        EXPECT_NE(qobject_cast<StartView *>(view->page()), nullptr);
        EXPECT_EQ(countLog(QStringLiteral("main window shown after the emergency exit")), 1);
    }
}

TEST_F(AppDelegateTest, WatchdogCopyStaysWithoutATaskbarEntryAfterItsSession)
{
    // Begun 30 seconds before launch, the 60 second session runs out at second 30; the tick at 31
    // is just past it.
    saveSession(makeSession({Segment{SegmentKind::work, 60}}, kT0 - 30));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    EXPECT_TRUE(delegate->isAccessory());
    tickAt(31);
    ASSERT_FALSE(engine().isActive());
    EXPECT_TRUE(delegate->isAccessory());
    // This copy is an accessory from its launch and stays one, so neither switch may be logged,
    // unlike in a copy the user launched.
    EXPECT_EQ(countLog(QStringLiteral("activation regular")), 0);
    EXPECT_EQ(countLog(QStringLiteral("activation accessory")), 0);
}

TEST_F(AppDelegateTest, SessionStartingWithTheMainWindowAwayWritesNoHiddenLine)
{
    const struct {
        const char *name;
        std::function<void(QMainWindow *)> putAway;
    } cases[] = {
        {"closed", [](QMainWindow *w) { w->close(); }},
        {"minimized", [](QMainWindow *w) { w->showMinimized(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.reset();
        QDir(dataDir).removeRecursively();
        ASSERT_TRUE(launch());
        c.putAway(delegate->mainWindow());
        engine().begin(makeSession({Segment{SegmentKind::work, 60}}));
        // The line stands for a window the session itself took off the screen; one already closed
        // or minimized gives it nothing to hide.
        EXPECT_EQ(countLog(QStringLiteral("main window hidden")), 0);
        EXPECT_TRUE(delegate->isAccessory());
    }
}

TEST_F(AppDelegateTest, ClosingTheMainWindowHidesItAndGivesBackItsPicture)
{
    ASSERT_TRUE(launch());
    QMainWindow *window = delegate->mainWindow();
    // The backing store has a size only once the window has been painted, so exposure and a few
    // event turns come first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    // Without a picture to begin with, the check for at most one pixel after closing would prove
    // nothing.
    ASSERT_FALSE(window->backingStore()->size().isEmpty());

    window->close();
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_LE(windowPicture::pixels(*window), 1);
    // The native window stays for the next time.
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_NE(window->windowHandle()->handle(), nullptr);
    EXPECT_EQ(countLog(QStringLiteral("main window hidden")), 0);

    // Opened again, the same window paints itself whole.
    delegate->applicationShouldHandleReopen();
    EXPECT_EQ(delegate->mainWindow(), window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    // A store left at its shrunken size would mean that the reopened window was not painted in
    // full.
    EXPECT_EQ(window->backingStore()->size(), window->size());
}

TEST_F(AppDelegateTest, ShowingTheMainWindowTwiceKeepsOneWindowWhereTheUserLeftIt)
{
    ASSERT_TRUE(launch());
    QMainWindow *window = delegate->mainWindow();
    // A size the user can give it: the content keeps at least 900 x 680.
    window->resize(1020, 760);
    window->move(40, 30);
    window->close();
    delegate->showMainWindow();
    EXPECT_EQ(delegate->mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    // As far as the screen's work area holds it.
    const QRect area = window->screen()->availableGeometry();
    // The expected size is cut to the work area less the frame. With a 1366x768 area and margins
    // of 1, 24, 1 and 5 the room is 1364x739, so 1020x760 would come back as 1020x739.
    EXPECT_EQ(window->size(), QSize(1020, 760).boundedTo(area.size().shrunkBy(window->windowHandle()->frameMargins())));
    EXPECT_TRUE(area.contains(window->frameGeometry()));
}

TEST_F(AppDelegateTest, MainWindowContentOpensAt980By820AndKeepsItsMinimum)
{
    ASSERT_TRUE(launch());
    QMainWindow *window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    // Where the work area holds it; the minimum gives way to a smaller one.
    const QSize room = window->screen()->availableGeometry().size() - QSize(0, window->menuWidget()->height());
    EXPECT_EQ(window->centralWidget()->size(), QSize(980, 820).boundedTo(room));
    // Far below the minimum on purpose: the window must refuse to shrink this far.
    window->resize(300, 200);
    EXPECT_GE(window->centralWidget()->width(), std::min(900, room.width()));
    EXPECT_GE(window->centralWidget()->height(), std::min(680, room.height()));
}

TEST_F(AppDelegateTest, BringingTheMainWindowBackKeepsItMaximizedButNotMinimized)
{
    const struct {
        const char *name;
        std::function<void(QMainWindow *)> leave;
        bool maximized;
    } cases[] = {
        {"maximized, then closed",
         [](QMainWindow *w) {
             w->showMaximized();
             w->close();
         },
         true},
        {"maximized, then minimized",
         [](QMainWindow *w) {
             w->showMaximized();
             // Qt adds the minimized state and keeps the maximized one beside it, so the window
             // still knows what to return to. Bringing it back with a plain showNormal() would
             // lose that.
             w->showMinimized();
         },
         true},
        {"minimized", [](QMainWindow *w) { w->showMinimized(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.reset();
        ASSERT_TRUE(launch());
        QMainWindow *window = delegate->mainWindow();
        c.leave(window);
        delegate->showMainWindow();
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
        EXPECT_EQ(window->isMaximized(), c.maximized);
    }
}

TEST_F(AppDelegateTest, EditItemsAreEnabledOnlyForATextWidgetInFocus)
{
    ASSERT_TRUE(launch());
    QMenu *edit = delegate->mainWindow()->menuBar()->actions()[1]->menu();
    const auto enabled = [&] {
        // The signal is sent by hand, so the items update their state as they would on opening,
        // without a popup on the screen.
        emit edit->aboutToShow();
        QList<bool> states;
        for (QAction *a : edit->actions())
            states.append(a->isEnabled());
        return states;
    };
    if (QApplication::focusWidget())
        QApplication::focusWidget()->clearFocus();
    // Comparing the whole list also fixes the number of items at five.
    EXPECT_EQ(enabled(), QList<bool>(5, false));

    auto *field = new QLineEdit(delegate->mainWindow());
    field->show();
    // A widget gets the application's focus only in the active window, so activation is asked for
    // before the focus and the result is waited for.
    delegate->mainWindow()->activateWindow();
    field->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 2000));
    // The field is still empty with nothing selected: the items follow the kind of widget in
    // focus, not what it holds.
    EXPECT_EQ(enabled(), QList<bool>(5, true));
    field->setText(QStringLiteral("abc"));
    field->selectAll();
    edit->actions()[1]->trigger(); // Cut
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(AppDelegateTest, ThemeChangeSwitchesLightAndDarkAndStillRebuildsTheMenu)
{
    ASSERT_TRUE(launch());
    const struct {
        ColorTheme theme;
        bool dark;
    } cases[] = {{ColorTheme::dawn, false}, {ColorTheme::aurora, true}, {ColorTheme::dusk, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(colorTheme::rawValue(c.theme).toStdString());
        // A QPointer turns null when the old bar is deleted. A plain pointer could equal the new
        // bar's if that were built at the same address, and the check below would fail by chance.
        QPointer<QMenuBar> before = delegate->mainWindow()->menuBar();
        AppSettings s = delegate->data()->settings();
        s.colorTheme = c.theme;
        delegate->data()->setSettings(s);
        // Lightness runs from 0 to 255, so 128 parts dark window colours from light ones.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 128, c.dark);
        EXPECT_NE(delegate->mainWindow()->menuBar(), before.data());
    }
}

TEST_F(AppDelegateTest, MainMenuKeysAndQuitItemFollowTheQuittingRule)
{
    ASSERT_TRUE(launch());
    QMenuBar *bar = delegate->mainWindow()->menuBar();
    const QList<QAction *> top = bar->actions();
    ASSERT_EQ(top.size(), 3);
    QStringList keys;
    for (QAction *menu : top)
        for (QAction *item : menu->menu()->actions())
            keys.append(item->shortcut().toString(QKeySequence::PortableText));
    // The order is that of the menus from left to right. An item without a shortcut would add an
    // empty string, so the exact list also shows that each item has a key.
    EXPECT_EQ(keys, (QStringList{"Ctrl+Q", "Ctrl+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+A", "Ctrl+W"}));

    // Quit during a session: refused, the window comes back, the session goes on.
    engine().begin(makeSession({Segment{SegmentKind::work, 600}}));
    ASSERT_FALSE(delegate->mainWindow()->isVisible());
    // Quit is the first item of the first menu. The bar is asked for again here because the window
    // may have replaced it since the top of the test.
    delegate->mainWindow()->menuBar()->actions()[0]->menu()->actions()[0]->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(delegate->mainWindow()->isVisible());
    EXPECT_TRUE(engine().isActive());
}

} // namespace
