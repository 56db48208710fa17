// The application delegate driven through fakes: launch paths, what the session's changes
// do to the status item, the backdrop and the phone, the hot key and the language refresh.
#include "app/profiles/installed_app.h"
#include "app/profiles/profile_editor.h"
#include "app/profiles/profiles_view.h"
#include "core/segment.h"
#include "tests/app/app_delegate_fixture.h"

namespace {

using namespace delegatetest;

// ---------------------------------------------------------------- launch paths

TEST_F(AppDelegateTest, NormalLaunchShowsTheMainWindowAndTheStatusItem)
{
    ASSERT_TRUE(launch());
    ASSERT_NE(delegate->mainWindow(), nullptr);
    EXPECT_TRUE(delegate->mainWindow()->isVisible());
    EXPECT_EQ(delegate->mainWindow()->windowTitle(), QStringLiteral("Quenlow"));
    // No turn of the event loop lies between the launch and this question, so the item has to be
    // there as soon as it is asked for.
    ASSERT_NE(delegate->statusItem(), nullptr);
    ASSERT_NE(delegate->statusItem()->strip(), nullptr);
    EXPECT_TRUE(delegate->statusItem()->strip()->isVisible());
    EXPECT_EQ(statusTitle(), QString());
    // A plain launch with no session is the one that is not an accessory: a saved session or a
    // watchdog launch makes the delegate one, as later tests check.
    EXPECT_FALSE(delegate->isAccessory());
    EXPECT_TRUE(lock->isHeld());
}

TEST_F(AppDelegateTest, TheMainWindowsFirstFrameFindsTheStartPageWholeAndInPlace)
{
    // Launched without a turn of the event loop anywhere in the test, since one turn would let a
    // late layout pass repair what is being checked.
    make();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // Nothing is painted before the event loop turns: everything the first frame shows must
    // stand where it belongs now, not one turn later.
    QMainWindow *window = delegate->mainWindow();
    ASSERT_TRUE(window && window->isVisible());
    auto *view = qobject_cast<MainView *>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    // A native menu bar takes no room inside the window. Otherwise the page starts on the first
    // row below the bar: QRect::bottom() is the last row inside, so a bar at 0 that is 24 high has
    // its bottom at 23 and `top` becomes 24.
    const int top = window->menuBar()->isNativeMenuBar() ? 0 : window->menuBar()->geometry().bottom() + 1;
    EXPECT_EQ(view->geometry(), QRect(0, top, window->width(), window->height() - top));
    auto *start = qobject_cast<StartView *>(view->page());
    ASSERT_NE(start, nullptr);
    QWidget *button = start->startButton();
    ASSERT_TRUE(button->isVisible());
    // The button sits deep in the page, so its corner is mapped to the window's coordinates, the
    // ones the page's rectangle below is given in.
    const QRect placed(button->mapTo(window, QPoint(0, 0)), button->size());
    EXPECT_FALSE(placed.isEmpty());
    // An empty rectangle would mean a button not laid out yet, and one reaching past the page a
    // button still at a provisional place. The page's rectangle is moved down by `top` to match
    // the window's coordinates.
    EXPECT_TRUE(QRect(QPoint(0, top), view->size()).contains(placed)) << placed.x() << "," << placed.y();
}

TEST_F(AppDelegateTest, StatusItemComesRightAfterTheMainWindowsFirstFrame)
{
    // Searches the application's windows by object name instead of asking statusItem(): the normal
    // launch test gets a visible strip from that call without any turn of the event loop, so the
    // question could bring up the very thing whose absence is checked here.
    const auto strip = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("statusStrip"))
                return w;
        return static_cast<QWidget *>(nullptr);
    };
    make();
    // Connected before the launch, so that a signal sent during the launch itself would be counted
    // and fail the zero below.
    QSignalSpy firstFrame(delegate.get(), &AppDelegate::firstFrameShown);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(delegate->mainWindow()->isVisible());
    // Nothing but the window's own first frame comes before the window.
    EXPECT_EQ(strip(), nullptr);
    EXPECT_EQ(firstFrame.count(), 0);
    // Stops as soon as the strip exists, and after 20 turns at the latest, so a strip that does
    // not come fails the next check instead of hanging the run.
    for (int turn = 0; turn < 20 && !strip(); ++turn)
        QApplication::processEvents();
    ASSERT_NE(strip(), nullptr);
    // Several turns may have passed by now, yet the first frame is announced once.
    EXPECT_EQ(firstFrame.count(), 1);
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_EQ(delegate->statusItem()->strip(), strip());
    EXPECT_EQ(strip()->accessibleName(), QStringLiteral("Quenlow"));
}

// The tray's icon is set before the item shows: the toolkit warns of every tray icon shown
// without one, and the panel shows an empty place until the icon comes.
QStringList toolkitWarnings;

TEST_F(AppDelegateTest, TheTrayItemShowsWithItsMarkAndNoWarning)
{
    toolkitWarnings.clear();
    // A Qt message handler is a plain function pointer, so the lambda can capture nothing and
    // writes to the list outside the test. The handler that was there before is kept, to be put
    // back.
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                toolkitWarnings.append(text);
        });
    // Has to stand before the launch, because environment() copies the kind into what the delegate
    // is given.
    statusKind = platform::StatusItem::Kind::tray;
    ASSERT_TRUE(launch());
    for (int turn = 0; turn < 20 && !delegate->statusItem(); ++turn)
        QApplication::processEvents();
    qInstallMessageHandler(before);
    ASSERT_NE(delegate->statusItem(), nullptr);
    EXPECT_TRUE(delegate->statusItem()->usesTray());
    // Looks for the tray icon's class name alone, so an unrelated warning of the toolkit on the
    // test display does not fail the test.
    EXPECT_TRUE(toolkitWarnings.filter(QStringLiteral("QSystemTrayIcon")).isEmpty())
        << toolkitWarnings.join(u'\n').toStdString();
}

TEST_F(AppDelegateTest, WatchdogRelaunchWithASessionGetsItsStatusItemAtTheFirstTurn)
{
    // 600 s of work begun 60 s ago has 540 s left, so the launch finds a session still running and
    // has a reason to stay.
    saveSession(makeSession({Segment{SegmentKind::work, 600}}, kT0 - 60));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    EXPECT_EQ(delegate->mainWindow(), nullptr);
    // Without a main window there is no first frame to wait for, so one single turn has to be
    // enough here, where the normal launch is allowed up to 20.
    QApplication::processEvents();
    bool found = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        found = found || (w->objectName() == QLatin1String("statusStrip") && w->isVisible());
    EXPECT_TRUE(found);
    EXPECT_FALSE(statusTitle().isEmpty());
}

TEST_F(AppDelegateTest, SecondCopyEndsItsLaunchWithoutWritingOrShowingAnything)
{
    // Counted before the delegate exists, so the comparison further down also catches a window
    // that none of the delegate's getters would name.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    make();
    // Set between construction and launch: the lock is tried in applicationDidFinishLaunching(),
    // so building the delegate does not settle the matter yet.
    lock->heldElsewhere = true;
    EXPECT_FALSE(delegate->applicationDidFinishLaunching());

    EXPECT_EQ(delegate->statusItem(), nullptr);
    EXPECT_EQ(delegate->mainWindow(), nullptr);
    EXPECT_EQ(delegate->overlayWindows(), nullptr);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
    // Hidden entries are listed as well, so a lock file or a temporary file with a leading dot
    // would show. A folder that was not even created gives an empty list too and passes.
    EXPECT_TRUE(QDir(dataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // Its own quit goes through.
    EXPECT_TRUE(delegate->applicationShouldTerminate());
}

// Deleting the lock file while the program runs lets no second copy in: the second start
// finds the first one answering, leaves, and the first takes its lock back.
TEST_F(AppDelegateTest, DeletedLockFileNeverLetsASecondCopyIn)
{
    const QString lockPath = QDir(dataDir).filePath(QString::fromLatin1(platform::instanceLockFileName));
    AppEnvironment first = environment();
    // The real file lock takes the place of the fake one, which is destroyed by the assignment.
    // From here on `lock` points at nothing usable, and this test leaves it alone.
    first.instanceLock = std::make_unique<platform::FileInstanceLock>(lockPath);
    delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(first));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(QFile::remove(lockPath));

    AppEnvironment second = environment();
    second.instanceLock = std::make_unique<platform::FileInstanceLock>(lockPath);
    AppDelegate other(QStringList{QStringLiteral("sorvanel")}, std::move(second));
    EXPECT_FALSE(other.applicationDidFinishLaunching());
    // The refused copy ended before it built an engine, so nothing of it can run a session on this
    // folder.
    EXPECT_EQ(other.controller(), nullptr);

    // Called directly, so the test need not wait for the delegate to look at its lock by itself.
    // This is the step that puts a locked file back at the path.
    delegate->keepInstanceLock();
    // A third lock on the same path shows that the file now there is the locked one. The test
    // rests on two lock objects excluding each other even within one process.
    platform::FileInstanceLock third(lockPath);
    EXPECT_EQ(third.tryLock(), platform::InstanceLock::Attempt::heldElsewhere);
}

// With the lock file and the reopen socket both deleted while a session runs, a second copy
// can start and pick the session up. The first one, finding its lock held elsewhere, lets go
// of the session without ending it and leaves, so one engine runs on the folder.
TEST_F(AppDelegateTest, ACopyWhoseLockAnotherCopyTookLeavesTheSessionToIt)
{
    const QString lockPath = QDir(dataDir).filePath(QString::fromLatin1(platform::instanceLockFileName));
    // 1800 s begun 300 s ago leaves 1500 s, and the clock stands still throughout the test, so the
    // session cannot run out while the two copies change places.
    const ActiveSession session = makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 300);
    saveSession(session);
    AppEnvironment first = environment();
    first.instanceLock = std::make_unique<platform::FileInstanceLock>(lockPath);
    bool quit = false;
    // Stands in for leaving the event loop, so the delegate's end sets a flag and the test run
    // goes on.
    first.endEventLoop = [&] { quit = true; };
    // Kept aside now, because the second call of environment() points `watchdog` and `workspace`
    // at the fakes of the other copy.
    fakes::FakeWatchdogAgent *firstWatchdog = watchdog;
    fakes::FakeWorkspace *firstWorkspace = workspace;
    delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(first));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(engine().isActive());
    const QString socket = platform::ReopenChannel::socketPathFor(dataDir);
    ASSERT_TRUE(QFile::remove(lockPath));
    // With the socket gone the next start finds nobody to ask. The result is not checked, since
    // the check on the second launch below shows whether the way was free.
    QFile::remove(socket);

    AppEnvironment second = environment();
    second.instanceLock = std::make_unique<platform::FileInstanceLock>(lockPath);
    AppDelegate other(QStringList{QStringLiteral("sorvanel"), QStringLiteral("--watchdog")}, std::move(second));
    ASSERT_TRUE(other.applicationDidFinishLaunching());
    ASSERT_TRUE(other.controller()->isActive());
    // Read after the second copy has picked the session up, so whatever that copy wrote on
    // resuming is part of the comparison and a later difference comes from the first copy's
    // leaving.
    const QByteArray saved = [&] {
        QFile f(QDir(dataDir).filePath(dataFile::activeSession()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The first copy's launch has already used its watchdog and workspace. Clearing the calls and
    // noting the number of requests leaves just what the leaving itself does.
    firstWatchdog->calls.clear();
    const qsizetype requestsBefore = firstWorkspace->requests().size();

    // The first copy's next look at its lock; the program ends.
    delegate->keepInstanceLock();
    // qWaitFor keeps the event loop turning, so an end that is asked for through the loop gets its
    // chance within five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return quit; }, 5000));
    EXPECT_TRUE(delegate->hasLeftToOtherCopy());
    // The engine has let go of the session and shows no summary: an overlay of the finished kind
    // would tell the user that a session ended which is still running elsewhere.
    EXPECT_FALSE(engine().isActive());
    EXPECT_TRUE(engine().overlay().isNone());
    // Nothing of the session is undone or recorded here: it goes on in the other copy.
    EXPECT_TRUE(delegate->data()->history().isEmpty());
    EXPECT_TRUE(firstWatchdog->calls.isEmpty());
    EXPECT_EQ(firstWorkspace->requests().size(), requestsBefore);
    QFile f(QDir(dataDir).filePath(dataFile::activeSession()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte for byte the same, so the first copy neither removed the saved session nor wrote its
    // own state over it.
    EXPECT_EQ(f.readAll(), saved);
    EXPECT_TRUE(other.controller()->isActive());
    // The id tells that the other copy carries on the same session and did not begin a new one.
    EXPECT_EQ(other.controller()->session()->id, session.id);
    // Both copies write to the log of the same folder, so a count of one covers them together.
    EXPECT_EQ(
        countLog(QStringLiteral("instance.lock was replaced and another copy holds it; leaving this folder to it")), 1);

    // Later looks change nothing, and the other copy keeps its lock.
    delegate->keepInstanceLock();
    // Tried after the first copy's second look: had that look taken or dropped the lock file, this
    // attempt would no longer find it held.
    platform::FileInstanceLock third(lockPath);
    EXPECT_EQ(third.tryLock(), platform::InstanceLock::Attempt::heldElsewhere);
    // The surviving copy makes the same check on its own lock and finds it in order, so it stays
    // and keeps the session.
    other.keepInstanceLock();
    EXPECT_FALSE(other.hasLeftToOtherCopy());
    EXPECT_TRUE(other.controller()->isActive());
}

TEST_F(AppDelegateTest, SecondCopyLeavesTheFilesOfTheRunningCopyAlone)
{
    saveSession(makeSession({Segment{SegmentKind::work, 600}}));
    // Taken before the delegate is even built, so a write from the constructor would show up as
    // well as one from the launch.
    const QByteArray before = [&] {
        QFile f(QDir(dataDir).filePath(dataFile::activeSession()));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    make();
    lock->heldElsewhere = true;
    EXPECT_FALSE(delegate->applicationDidFinishLaunching());
    QFile f(QDir(dataDir).filePath(dataFile::activeSession()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The session file has to be the one file in the folder: a log, a settings file or a lock
    // written by the refused copy would make the list longer.
    EXPECT_EQ(QDir(dataDir).entryList(QDir::Files | QDir::Hidden), QStringList{dataFile::activeSession()});
    // The watchdog serves the copy that is running, so the refused one must neither set it up nor
    // call it off.
    EXPECT_TRUE(watchdog->calls.isEmpty());
}

TEST_F(AppDelegateTest, WatchdogLaunchStaysOnlyWhenThereIsSomethingToShow)
{
    // `keepsRunning` is the value the launch returns. The times are reckoned from the clock at
    // kT0: 600 s begun at kT0 - 660 ended 60 s ago, while 600 s begun at kT0 - 7200 ended 6600 s
    // ago.
    const struct {
        const char *name;
        std::optional<ActiveSession> saved;
        bool keepsRunning;
        OverlayState::Kind overlay;
    } cases[] = {
        {"nothing saved", std::nullopt, false, OverlayState::Kind::none},
        {"running session", makeSession({Segment{SegmentKind::work, 600}}, kT0 - 60), true, OverlayState::Kind::none},
        // Ended a minute ago: the summary is still worth showing.
        {"just ended", makeSession({Segment{SegmentKind::work, 600}}, kT0 - 660), true, OverlayState::Kind::finished},
        // Ended long ago: finished quietly.
        {"ended long ago", makeSession({Segment{SegmentKind::work, 600}}, kT0 - 7200), false, OverlayState::Kind::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The delegate goes first and its folder second, so nothing it writes on its way out is
        // left for the next case to find.
        delegate.reset();
        QDir(dataDir).removeRecursively();
        if (c.saved)
            saveSession(*c.saved);
        EXPECT_EQ(launch({QStringLiteral("--watchdog")}), c.keepsRunning);
        EXPECT_EQ(delegate->mainWindow(), nullptr);
        EXPECT_TRUE(delegate->isAccessory());
        // The engine can be asked even where the launch returned false: a watchdog launch with
        // nothing to show has built its controller, unlike a copy that was refused the lock.
        EXPECT_EQ(engine().overlay().kind, c.overlay);
    }
}

TEST_F(AppDelegateTest, WatchdogLaunchWithARunningSessionResumesItWithoutAWindow)
{
    saveSession(makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 300));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    EXPECT_TRUE(engine().isActive());
    EXPECT_EQ(delegate->mainWindow(), nullptr);
    // 1800 s begun 300 s before the clock's time leaves 1500 s. The title puts a space in front of
    // the words.
    EXPECT_EQ(statusTitle(), QStringLiteral(" ") + appLanguage::compactRemaining(AppLanguage::persian, 1500));
    // This launch made no window, so there was none to hide, and the log must not claim one.
    EXPECT_EQ(countLog(QStringLiteral("main window hidden")), 0);
}

TEST_F(AppDelegateTest, StartingTheProgramAgainBringsTheRunningCopysWindowForward)
{
    saveSession(makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 300));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    ASSERT_EQ(delegate->mainWindow(), nullptr);

    // A second start finds the lock taken, asks the running copy and ends.
    AppDelegate second({QStringLiteral("sorvanel")}, [&] {
        AppEnvironment env = environment();
        // Set on the environment before it is handed over, so the second delegate already finds
        // the lock taken when it launches. The call of environment() has moved `lock` and the
        // other pointers to the second copy's fakes.
        static_cast<fakes::FakeInstanceLock *>(env.instanceLock.get())->heldElsewhere = true;
        return env;
    }());
    EXPECT_FALSE(second.applicationDidFinishLaunching());
    // The request travels through a local socket, and both ends live in this process, so the
    // running copy can answer only while the event loop turns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->mainWindow() && delegate->mainWindow()->isVisible(); }, 3000));
    // Bringing the window forward must leave the resumed session as it was.
    EXPECT_TRUE(engine().isActive());
}

TEST_F(AppDelegateTest, OnlyTheReopenRequestItselfIsHeard)
{
    saveSession(makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 300));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    QLocalSocket socket;
    // Connects to the running copy's own socket, the way a second start would, but without a
    // delegate at this end, so that the test can choose the words.
    socket.connectToServer(platform::ReopenChannel::socketPathFor(dataDir));
    ASSERT_TRUE(socket.waitForConnected(1000));
    // A complete line with its newline, so it is turned down for what it says and not because the
    // program is still waiting for the rest.
    socket.write("show everything\n");
    socket.waitForBytesWritten(1000);
    // The program has read the line once it hangs up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000));
    // One more turn after the program has hung up, so a window that was queued to open would be
    // there by the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate->mainWindow(), nullptr);
}

TEST_F(AppDelegateTest, NormalLaunchWithASavedSessionResumesItAndStillShowsTheWindow)
{
    AppSettings settings;
    // Without this setting the resume would not lock the phone, and the last check would have
    // nothing to find.
    settings.lockPhoneToo = true;
    saveSettings(settings);
    const ActiveSession saved = makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 300);
    saveSession(saved);
    ASSERT_TRUE(launch());
    EXPECT_TRUE(engine().isActive());
    ASSERT_NE(delegate->mainWindow(), nullptr);
    EXPECT_TRUE(delegate->mainWindow()->isVisible());
    // The running session makes the delegate an accessory even though its main window is on
    // screen; the two do not exclude each other.
    EXPECT_TRUE(delegate->isAccessory());
    // The phone is locked again after every resume.
    EXPECT_EQ(phone->starts, QList<QUuid>{saved.id});
}

// ---------------------------------------------------------------- status title

TEST_F(AppDelegateTest, StatusTitleCountsDownTheSegmentInTheCurrentLanguage)
{
    AppSettings settings;
    // Saved before the launch, so the expected titles can be written out in English from the
    // start.
    settings.language = AppLanguage::english;
    saveSettings(settings);
    ASSERT_TRUE(launch());
    EXPECT_EQ(statusTitle(), QString());

    // 1,500 s left in the first segment, far more in the whole plan.
    engine().begin(makeSession(
        {Segment{SegmentKind::work, 1500}, Segment{SegmentKind::shortBreak, 300}, Segment{SegmentKind::work, 1500}}));
    EXPECT_EQ(statusTitle(), QStringLiteral(" 25 min"));
    // One second into the break 299 s are left, 4.98 minutes, and the title says 5: minutes are
    // rounded up. The whole plan still has 1799 s, which would read 30.
    tickAt(1501); // into the break: the break's own time counts
    EXPECT_EQ(statusTitle(), QStringLiteral(" 5 min"));

    // The plan is 1500 + 300 + 1500 = 3300 s long, so this tick comes one second after its end.
    tickAt(2 * 1500 + 300 + 1);
    EXPECT_FALSE(engine().isActive());
    EXPECT_EQ(statusTitle(), QString());

    // Starts at the clock's present time, since a start at kT0 would already be 3301 s old. The
    // 4000 s are 66.7 minutes, rounded up to 67, and from an hour on the title is written as hours
    // and minutes: 1:07.
    engine().begin(makeSession({Segment{SegmentKind::work, 4000}}, clock.now()));
    EXPECT_EQ(statusTitle(), QStringLiteral(" 1:07"));
}

TEST_F(AppDelegateTest, LanguageChosenOnTheSettingsPageTurnsTheMainWindowAndItsMenu)
{
    ASSERT_TRUE(launch());
    // A page of the test's own, tied to the delegate by nothing but the shared data, so a change
    // in the main window has to come by way of the stored settings.
    SettingsView page(*delegate->data());
    page.show();
    // No settings were saved, so the launch is in Persian and the window runs from right to left.
    // The click below therefore has to turn it around.
    ASSERT_EQ(delegate->mainWindow()->layoutDirection(), Qt::RightToLeft);
    SegmentedBar *bar = page.languageBar();
    // The bar holds its segments in the order of allCases(), so the index there finds the one to
    // click even when languages are added.
    const QRectF english = bar->segmentRect(int(appLanguage::allCases().indexOf(AppLanguage::english)));
    QTest::mouseClick(bar, Qt::LeftButton, {}, english.center().toPoint());
    EXPECT_EQ(delegate->mainWindow()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page.layoutDirection(), Qt::LeftToRight);
    // The first menu, the one with the program's own entries, is left out of the comparison here.
    EXPECT_EQ(texts(delegate->mainWindow()->menuBar()->actions()).mid(1),
              (QStringList{QStringLiteral("Edit"), QStringLiteral("Window")}));
}

// What the guard says when the program keeps ending at its start is in the user's language,
// also after the language changed.
TEST_F(AppDelegateTest, TheGuardIsGivenItsNoticeInTheUsersLanguage)
{
    AppSettings settings;
    settings.language = AppLanguage::english;
    saveSettings(settings);
    ASSERT_TRUE(launch());
    // The notice is handed over during the launch, so the guard already has it if the program ends
    // soon after.
    EXPECT_EQ(watchdog->startFailureNotice, AppStrings::forLanguage(AppLanguage::english).keepsEndingAtStartNotice);
    SettingsView page(*delegate->data());
    page.show();
    SegmentedBar *bar = page.languageBar();
    const QRectF german = bar->segmentRect(int(appLanguage::allCases().indexOf(AppLanguage::german)));
    QTest::mouseClick(bar, Qt::LeftButton, {}, german.center().toPoint());
    // The guard keeps the text it was given, so a change of language has to hand it a new one;
    // without that it would go on speaking English here.
    EXPECT_EQ(watchdog->startFailureNotice, AppStrings::forLanguage(AppLanguage::german).keepsEndingAtStartNotice);
}

// ---------------------------------------------------------------- shields

TEST_F(AppDelegateTest, ShieldsStillFadingOutGoWithTheDelegate)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession(
        {Segment{SegmentKind::work, 60}, Segment{SegmentKind::lockedBreak, 60}, Segment{SegmentKind::work, 60}}));
    // One second into the locked break, which starts at 60, so the shields are up.
    tickAt(61);
    ASSERT_TRUE(delegate->overlayWindows()->isShowing());
    // QPointer turns null when its widget is deleted, which lets the test ask about the windows
    // after their owner is gone.
    const QList<QPointer<QWidget>> shields = delegate->overlayWindows()->windows();
    ASSERT_FALSE(shields.isEmpty());

    tickAt(121); // the shields start fading out; no event loop runs to finish the fade
    EXPECT_FALSE(delegate->overlayWindows()->isShowing());
    // With no event loop running, neither the end of the fade nor a deferred deletion can clear
    // the windows away: the delegate has to delete them itself.
    delegate.reset();
    for (const QPointer<QWidget> &w : shields)
        EXPECT_TRUE(w.isNull());
    // A language change after the store is gone must reach no orphaned view.
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
}

// ---------------------------------------------------------------- phone

TEST_F(AppDelegateTest, PhoneIsLockedOnlyWhenAskedButAlwaysToldOfTheEnd)
{
    for (const bool lockPhone : {false, true}) {
        SCOPED_TRACE(lockPhone);
        // Each round starts from an empty folder, with the old delegate gone before its files are,
        // so the session and settings of the first round do not reach the second.
        delegate.reset();
        QDir(dataDir).removeRecursively();
        AppSettings settings;
        settings.lockPhoneToo = lockPhone;
        saveSettings(settings);
        // The first round left the clock at kT0 + 61. A session of 60 s starting at kT0 would be
        // over before it began.
        clock.set(kT0);
        ASSERT_TRUE(launch());
        const ActiveSession session = makeSession({Segment{SegmentKind::work, 60}});
        engine().begin(session);
        // Compared as whole lists, so a second start for the same session would fail as well.
        EXPECT_EQ(phone->starts, lockPhone ? QList<QUuid>{session.id} : QList<QUuid>{});
        EXPECT_TRUE(phone->ends.isEmpty());
        tickAt(61);
        // The end is reported in both rounds, also in the one where the phone was never told of a
        // start.
        EXPECT_EQ(phone->ends, QList<QUuid>{session.id});
    }
}

// ---------------------------------------------------------------- hot key

TEST_F(AppDelegateTest, HotKeyOpensTheQuickThoughtPanelOnlyWithoutAShield)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession(
        {Segment{SegmentKind::work, 60}, Segment{SegmentKind::lockedBreak, 60}, Segment{SegmentKind::work, 60}}));
    tickAt(61); // the locked break raises its shield
    ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::lockedBreak);
    // The fake calls the program as the real key would. The press must come to nothing while the
    // shield is up.
    hotKey->press();
    QApplication::processEvents();
    // A panel that was never built and one that is built but hidden are both fine here; what
    // matters is that none is seen over the shield.
    EXPECT_TRUE(!delegate->quickThought()->window() || !delegate->quickThought()->window()->isVisible());

    // The same key on the same delegate now works, so the earlier press was held back by the
    // shield and not by a key that was not connected.
    tickAt(121); // work again: the shield goes
    ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::none);
    hotKey->press();
    QApplication::processEvents();
    ASSERT_NE(delegate->quickThought()->window(), nullptr);
    EXPECT_TRUE(delegate->quickThought()->window()->isVisible());
}

TEST_F(AppDelegateTest, AThoughtBegunBeforeAShieldComesBackWithTheKeyboardWhenItGoes)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession(
        {Segment{SegmentKind::work, 60}, Segment{SegmentKind::lockedBreak, 60}, Segment{SegmentKind::work, 60}}));
    // Pressed during work, with no shield up, so the panel opens and there is a field to write in.
    hotKey->press();
    QApplication::processEvents();
    QWidget *panel = delegate->quickThought()->window();
    ASSERT_NE(panel, nullptr);
    delegate->quickThought()->field()->setText(QStringLiteral("call the bank"));

    tickAt(61); // the locked break raises its shield, which takes the keyboard
    ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::lockedBreak);
    QApplication::processEvents();
    // The panel must really have lost the keyboard, or its activation later would prove nothing.
    ASSERT_NE(QGuiApplication::focusWindow(), panel->windowHandle());

    // The test display may take the focus away again when the shield's window goes, which a
    // desktop does not: what counts is that the panel was made the active window.
    struct Activations : QObject {
        // Counts how often the watched widget becomes the active window. The filter returns false,
        // so every event still reaches the panel and its behaviour is unchanged.
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::WindowActivate;
            return false;
        }
    } activations;
    // Installed only now, after the shield came up, so the activation from the panel's first
    // opening is not counted.
    panel->installEventFilter(&activations);
    tickAt(121); // work again: the shield goes
    ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::none);
    // The activation may take some turns of the event loop, so the test waits for it, at most two
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count > 0; }, 2000));
    // Same window and same text: the thought was kept in place, not lost with a panel built anew.
    EXPECT_EQ(delegate->quickThought()->window(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(delegate->quickThought()->field()->text(), QStringLiteral("call the bank"));
}

TEST_F(AppDelegateTest, AKeyTheDesktopHoldsIsLoggedOnceAndTheTextsSaySo)
{
    // Not launch(), because the fake key has to be refused before the delegate starts up and looks
    // at it.
    make();
    hotKey->registered = false;
    hotKey->takenByDesktop = true;
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    setLanguage(AppLanguage::english);
    EXPECT_EQ(countLog(QStringLiteral("Ctrl+Alt+T is held by the desktop; the texts leave the key out")), 1);

    QMenu *menu = delegate->statusItem()->menu();
    // Sent by hand, as Qt sends it when a menu is about to open, so entries prepared at that
    // moment are up to date without a menu popping up on the display.
    emit menu->aboutToShow();
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    EXPECT_TRUE(items.contains(QStringLiteral("Write a thought"))) << items.join(u'|').toStdString();
    // Every entry is checked and not just the one for thoughts, since the key could be named
    // elsewhere in the menu.
    for (const QString &item : items)
        EXPECT_FALSE(item.contains(QStringLiteral("Ctrl+Alt+T"))) << item.toStdString();
    // Looks the views up anew at each call, because the second use comes after a relaunch, when
    // the window and its pages are different objects. A missing page gives an empty text, which
    // matches neither hint.
    auto thoughtsHint = [&] {
        auto *main = delegate->mainWindow()->findChild<MainView *>();
        main->select(MainTab::thoughts);
        auto *thoughts = delegate->mainWindow()->findChild<ThoughtsView *>();
        return thoughts ? thoughts->hintLabel()->text() : QString();
    };
    EXPECT_EQ(thoughtsHint(), AppStrings::english().thoughtsHintKeyTaken);

    // A key the program holds keeps the texts that name it.
    delegate.reset();
    // A new launch gets a new fake key without the two changes made above. The language chosen
    // before is still in the folder, so the hint is again compared in English.
    ASSERT_TRUE(launch());
    // The log file is the same one as before the relaunch, so a count that stays at one means the
    // second launch wrote no such line.
    EXPECT_EQ(countLog(QStringLiteral("Ctrl+Alt+T is held by the desktop; the texts leave the key out")), 1);
    EXPECT_EQ(thoughtsHint(), AppStrings::english().thoughtsHint);
}

TEST_F(AppDelegateTest, ThePickerOffersRunningProgramsWithoutAnEntry)
{
    platform::RunningApp tool;
    tool.pid = 4321;
    tool.bundleID = QStringLiteral("my-self-built-tool");
    tool.name = QStringLiteral("My Tool");
    ASSERT_TRUE(launch());
    // Added after the launch and before the picker opens, so the list must be taken from the
    // workspace later than at the start.
    workspace->addApp(tool);
    auto *view = qobject_cast<MainView *>(delegate->mainWindow()->centralWidget());
    ASSERT_NE(view, nullptr);
    view->select(MainTab::profiles);
    auto *profiles = qobject_cast<ProfilesView *>(view->page());
    ASSERT_TRUE(profiles && profiles->editor());
    // Opened through the editor that the profiles page shows, so the list has come the whole way
    // from the delegate's workspace to the page.
    profiles->editor()->openPicker();
    ASSERT_NE(profiles->editor()->picker(), nullptr);
    // The program's workspace lists it; the program itself is left out.
    QStringList offered;
    for (const InstalledApp &app : profiles->editor()->picker()->apps())
        offered << app.bundleID;
    EXPECT_TRUE(offered.contains(tool.bundleID));
    // Offering the program itself would let a profile name the very program that runs the session.
    EXPECT_FALSE(offered.contains(SessionController::selfBundleID()));
}

TEST_F(AppDelegateTest, HotKeyWithNoSessionOpensThePanel)
{
    ASSERT_TRUE(launch());
    // Pressed without any session, so the panel does not depend on one: a shield is what holds it
    // back.
    hotKey->press();
    QApplication::processEvents();
    ASSERT_NE(delegate->quickThought()->window(), nullptr);
    EXPECT_TRUE(delegate->quickThought()->window()->isVisible());
}

// ---------------------------------------------------------------- language refresh

// The tray's tool tip reads in the language's direction: in Persian it starts with the
// right-to-left mark and isolates the name, so «۲۵ دقیقه» is not laid out left to right
// behind a Latin first letter.
TEST_F(AppDelegateTest, TheStatusToolTipRunsInTheLanguagesDirection)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 1500}}));
    const QString persianWords = appLanguage::compactRemaining(AppLanguage::persian, 1500);
    ASSERT_EQ(statusTitle(), QStringLiteral(" ") + persianWords);
    // U+200F is the right-to-left mark; U+2068 and U+2069 open and close the isolate around the
    // name. The words after it are the title's own, so tool tip and title cannot show different
    // times.
    EXPECT_EQ(delegate->statusItem()->toolTip(), QString(QChar(0x200F)) + QChar(0x2068) + QStringLiteral("Quenlow")
                                                     + QChar(0x2069) + QLatin1Char(' ') + persianWords);

    // In a language written from left to right the marks are gone, and the expected text is plain.
    setLanguage(AppLanguage::english);
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral("Quenlow 25 min"));
    tickAt(1501);
    ASSERT_FALSE(engine().isActive());
    // Without a session the time and the space before it both go, leaving the name alone.
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral("Quenlow"));
}

TEST_F(AppDelegateTest, LanguageChangeRenamesTheMenuAndReformatsTheStatusTitle)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 1500}}));
    // Kept to show that the launch really was in Persian, so the English title below is the result
    // of the change.
    const QString persianTitle = statusTitle();
    ASSERT_EQ(persianTitle, QStringLiteral(" ") + appLanguage::compactRemaining(AppLanguage::persian, 1500));
    QMenuBar *bar = delegate->mainWindow()->menuBar();
    ASSERT_EQ(texts(bar->actions()).mid(1),
              (QStringList{AppStrings::persian().menuEdit, AppStrings::persian().menuWindow}));

    setLanguage(AppLanguage::english);
    EXPECT_EQ(statusTitle(), QStringLiteral(" 25 min"));
    // Bar and entries are fetched again after the change, so the test also holds if the menu is
    // rebuilt instead of renamed.
    bar = delegate->mainWindow()->menuBar();
    const QList<QAction *> top = bar->actions();
    // Asserted before the entries are taken by index: with fewer than three the lines below would
    // read past the end of the list.
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(texts(top).mid(1), (QStringList{QStringLiteral("Edit"), QStringLiteral("Window")}));
    EXPECT_EQ(texts(top[0]->menu()->actions()), QStringList{QStringLiteral("Quit Quenlow")});
    // The lists are compared in full and in order. An action without words, such as a separator,
    // would appear as an empty string and fail the comparison.
    EXPECT_EQ(texts(top[1]->menu()->actions()),
              (QStringList{QStringLiteral("Undo"), QStringLiteral("Cut"), QStringLiteral("Copy"),
                           QStringLiteral("Paste"), QStringLiteral("Select All")}));
    EXPECT_EQ(texts(top[2]->menu()->actions()), QStringList{QStringLiteral("Close")});
    EXPECT_EQ(delegate->mainWindow()->windowTitle(), QStringLiteral("Quenlow"));

    setLanguage(AppLanguage::german);
    // The clock has not moved, so the same 1500 s are written in the new language at once, without
    // waiting for a tick.
    EXPECT_EQ(statusTitle(), QStringLiteral(" 25 Min."));
    EXPECT_EQ(texts(delegate->mainWindow()->menuBar()->actions()).mid(1),
              (QStringList{AppStrings::german().menuEdit, AppStrings::german().menuWindow}));
}

// Pixels of `picture` laid over `ground` that stand out at least 3:1 from it.
int pixelsStandingOut(const QImage &picture, const QColor &ground)
{
    int n = 0;
    // A pixel is laid over the ground before it is measured: a fully transparent one becomes the
    // ground itself, has a ratio of 1:1 and is not counted, and a half transparent edge counts for
    // the colour the eye would get.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += contrast::ratio(contrast::over(picture.pixelColor(x, y), ground), ground) >= 3.0 ? 1 : 0;
    return n;
}

// The mark follows the theme: on the strip it stands out from the strip's own background,
// in the tray from whatever panel the tray sits on (its colour is not known).
TEST_F(AppDelegateTest, TheStatusMarkStandsOutInEveryTheme)
{
    // A scope drawn 18 pixels high has a few dozen pixels of full ink; a mark that cannot be
    // told from its ground has none.
    constexpr int kSeen = 15;
    // The grounds for the tray: 52 greys from black to white in steps of 5, the accent and base
    // colour of each theme, and three fixed colours. The steps are close because a mark in one
    // middle tone could pass on black and white and still vanish on a grey between them.
    QList<QColor> panels;
    for (int grey = 0; grey <= 255; grey += 5)
        panels.append(QColor(grey, grey, grey));
    for (ColorTheme theme : colorTheme::allCases()) {
        panels.append(Theme::colors(theme).accent);
        panels.append(Theme::colors(theme).base);
    }
    panels.append({QColor(0x34, 0x65, 0xa4), QColor(0x2e, 0x34, 0x36), QColor(0x80, 0x40, 0x00)});

    for (const platform::StatusItem::Kind kind :
         {platform::StatusItem::Kind::strip, platform::StatusItem::Kind::tray}) {
        const bool tray = kind == platform::StatusItem::Kind::tray;
        // Set for each round before its launch, because the kind is fixed when the environment is
        // built.
        statusKind = kind;
        ASSERT_TRUE(launch());
        for (int turn = 0; turn < 20 && !delegate->statusItem(); ++turn)
            QApplication::processEvents();
        ASSERT_NE(delegate->statusItem(), nullptr);
        // Launched in dusk, then every theme in turn.
        for (ColorTheme theme : {ColorTheme::dawn, ColorTheme::aurora, ColorTheme::dusk}) {
            // Names the kind and the theme in a failure, since the same checks run for six pairs
            // of them.
            SCOPED_TRACE(std::string(tray ? "tray " : "strip ") + colorTheme::rawValue(theme).toStdString());
            AppSettings s = delegate->data()->settings();
            s.colorTheme = theme;
            delegate->data()->setSettings(s);
            // Lets a repaint that was queued by the change of theme happen before the mark and the
            // strip are looked at.
            QApplication::processEvents();
            if (tray) {
                const QImage icon = delegate->statusItem()->icon().pixmap(22, 22).toImage();
                for (const QColor &panel : panels)
                    EXPECT_GE(pixelsStandingOut(icon, panel), kSeen) << "on a panel of " << panel.name().toStdString();
                // For a look: the icon on a black, a mid grey and a white panel.
                if (!screenshots::directory().isEmpty()) {
                    QImage look(3 * 30, 30, QImage::Format_RGB32);
                    QPainter p(&look);
                    // Three cells of 30 by 30 with lightness 0, 127 and 254. The icon of 22 is set
                    // 4 in from the edge, which leaves 4 on the other side as well.
                    for (int i = 0; i < 3; ++i) {
                        p.fillRect(i * 30, 0, 30, 30, QColor::fromHsl(0, 0, i * 127));
                        p.drawImage(i * 30 + 4, 4, icon);
                    }
                    p.end();
                    screenshots::keep(
                        look, QDir(screenshots::directory())
                                  .filePath(QStringLiteral("shell-tray-mark-%1.png").arg(colorTheme::rawValue(theme))));
                }
            } else {
                QWidget *strip = delegate->statusItem()->strip();
                ASSERT_NE(strip, nullptr);
                const QImage shown = strip->grab().toImage();
                // Taken from the picture near its corner, so the mark is measured against what the
                // strip really paints and not against a colour the theme promises.
                const QColor ground = shown.pixelColor(1, 1);
                // The icon is fetched alone at 18 pixels, not cut out of the grabbed strip, so the
                // title's letters cannot add to the count.
                EXPECT_GE(pixelsStandingOut(delegate->statusItem()->icon().pixmap(18, 18).toImage(), ground), kSeen)
                    << "on the strip's " << ground.name().toStdString();
                screenshots::save(strip, QStringLiteral("shell-status-strip-mark-") + colorTheme::rawValue(theme));
            }
        }
        // Ends this round's delegate before the next launch. Dusk was the last theme set, and the
        // folder keeps the settings, so the second kind starts in dusk too.
        delegate.reset();
    }
}

// ---------------------------------------------------------------- looks

TEST_F(AppDelegateTest, ScreenshotsInEveryLanguage)
{
    ASSERT_TRUE(launch());
    // A short piece of work and a long locked break: one tick at 61 raises the shield, and with
    // 1499 s left the break lasts through all the pictures, since the clock stands still.
    engine().begin(makeSession({Segment{SegmentKind::work, 60}, Segment{SegmentKind::lockedBreak, 1500}}));
    tickAt(61);
    ASSERT_TRUE(delegate->overlayWindows()->isShowing());
    for (const AppLanguage language : appLanguage::allCases()) {
        // Changed while the shield is up, so each picture shows open windows that were turned to
        // the language and not ones built in it.
        setLanguage(language);
        const QString lang = appLanguage::rawValue(language);
        QApplication::processEvents();
        screenshots::save(delegate->statusItem()->strip(), QStringLiteral("shell-status-strip-") + lang);
        // Asked for in every round, so the main window is there to be drawn although a locked
        // break is running.
        delegate->showMainWindow();
        screenshots::save(delegate->mainWindow(), QStringLiteral("shell-main-window-") + lang);
        // With several screens there can be more than one shield; the first is enough for a
        // picture of the language.
        screenshots::save(delegate->overlayWindows()->windows().first(), QStringLiteral("shell-shield-locked-") + lang);
    }
    // The break is still running after the last language, so the strip must still have a time to
    // show.
    EXPECT_FALSE(delegate->statusItem()->title().isEmpty());
}

} // namespace
