// The application delegate driven through fakes: launch paths, the quitting rule, what the
// session's changes do to the status item, the backdrop, the taskbar entry and the phone,
// the hot key and the language refresh.
#include "app/app_delegate.h"
#include "app/main_window/window_place.h"
#include "platform/linux/reopen_channel.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/main_window/display_settings_rows.h"
#include "app/main_window/main_view.h"
#include "app/main_window/settings_view.h"
#include "app/main_window/start_view.h"
#include "app/main_window/thoughts_view.h"
#include "app/overlay/emergency_exit_screen.h"
#include "app/overlay/overlay_view.h"
#include "app/overlay/overlay_windows.h"
#include "app/overlay/shield_window.h"
#include "app/panels/backdrop_windows.h"
#include "app/panels/floating_timer.h"
#include "app/panels/quick_thought_panel.h"
#include "app/phone/phone_link.h"
#include "app/profiles/app_catalog.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/app_toggle.h"
#include "app/ui/appearance.h"
#include "app/ui/notice_path.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/theme.h"
#include "app/ui/themed_label.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "platform/linux/file_instance_lock.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_services.h"
#include "tests/fakes/fake_workspace.h"
#include "tests/support/contrast.h"
#include "tests/support/screenshots.h"
#include "tests/support/window_picture.h"
#include "tests/support/write_limits.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

constexpr Instant kT0 = 800'000'000.0;
constexpr qint32 kSelfPid = 4242;

// Remembers which sessions the phone was told of.
class RecordingPhoneLink : public PhoneLink {
public:
    using PhoneLink::PhoneLink;
    QList<QUuid> starts;
    QList<QUuid> ends;

    void sendStart(const ActiveSession &session) override { starts.append(session.id); }
    void sendEnd(const ActiveSession &session) override { ends.append(session.id); }
};

ActiveSession makeSession(const QList<Segment> &segments, Instant startedAt = kT0)
{
    return ActiveSession(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"), startedAt,
                         segments, {}, {});
}

QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (const QAction *a : actions)
        out.append(a->menu() ? a->menu()->title() : a->text());
    return out;
}

class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest() : dataDir(dir.path() + QStringLiteral("/Sorvanel")) {}

    void TearDown() override
    {
        delegate.reset();
        // The appearance is shared by the whole test run.
        screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    }

    // Settings and an active session as an earlier process left them.
    void saveSettings(const AppSettings &settings) { JSONStore(dataDir, clock).save(settings, dataFile::settings()); }
    void saveSession(const ActiveSession &session)
    {
        JSONStore(dataDir, clock).save(session, dataFile::activeSession());
    }

    AppEnvironment environment()
    {
        AppEnvironment env;
        env.dataDirectory = dataDir;
        env.clock = &clock;
        auto ws = std::make_unique<fakes::FakeWorkspace>();
        ws->setCurrentProcessID(kSelfPid);
        platform::RunningApp self;
        self.pid = kSelfPid;
        self.bundleID = SessionController::selfBundleID();
        self.name = QStringLiteral("Quenlow");
        ws->addApp(self);
        workspace = ws.get();
        env.workspace = std::move(ws);
        auto tk = std::make_unique<fakes::FakeTicker>();
        ticker = tk.get();
        env.ticker = std::move(tk);
        env.sound = std::make_unique<fakes::FakeSoundPlayer>();
        auto wd = std::make_unique<fakes::FakeWatchdogAgent>();
        watchdog = wd.get();
        env.watchdog = std::move(wd);
        env.scripts = std::make_unique<fakes::FakeScriptRunner>();
        env.launcher = std::make_unique<fakes::FakeProcessLauncher>();
        auto lk = std::make_unique<fakes::FakeInstanceLock>();
        lock = lk.get();
        env.instanceLock = std::move(lk);
        auto hk = std::make_unique<fakes::FakeHotKey>();
        hotKey = hk.get();
        env.hotKey = std::move(hk);
        env.statusItemKind = statusKind;
        env.phoneLinkFactory = [this](JSONStore &store, std::function<void(const QString &)> log) {
            auto link = std::make_unique<RecordingPhoneLink>(store, std::move(log));
            phone = link.get();
            return link;
        };
        return env;
    }

    void make(const QStringList &extraArguments = {})
    {
        delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")} + extraArguments, environment());
    }

    bool launch(const QStringList &extraArguments = {})
    {
        make(extraArguments);
        return delegate->applicationDidFinishLaunching();
    }

    SessionController &engine() { return *delegate->controller(); }

    void tickAt(double offset)
    {
        clock.set(kT0 + offset);
        ticker->fire();
    }

    QString statusTitle() const { return delegate->statusItem()->title(); }

    QStringList logLines() const
    {
        QFile f(QDir(dataDir).filePath(dataFile::eventsLog()));
        QStringList lines;
        if (!f.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &raw : f.readAll().split('\n'))
            if (!raw.isEmpty()) {
                const QString line = QString::fromUtf8(raw);
                lines.append(line.mid(line.indexOf(QLatin1Char(' ')) + 1));
            }
        return lines;
    }
    int countLog(const QString &line) const { return int(logLines().count(line)); }

    void setLanguage(AppLanguage language)
    {
        AppSettings s = delegate->data()->settings();
        s.language = language;
        delegate->data()->setSettings(s);
    }

    QTemporaryDir dir;
    QString dataDir;
    FakeClock clock{kT0};
    fakes::FakeWorkspace *workspace = nullptr;
    fakes::FakeTicker *ticker = nullptr;
    fakes::FakeWatchdogAgent *watchdog = nullptr;
    fakes::FakeInstanceLock *lock = nullptr;
    fakes::FakeHotKey *hotKey = nullptr;
    platform::StatusItem::Kind statusKind = platform::StatusItem::Kind::strip;
    RecordingPhoneLink *phone = nullptr;
    std::unique_ptr<AppDelegate> delegate;
};

// ---------------------------------------------------------------- launch options

TEST(LaunchOptionsTest, WatchdogArgumentCountsOnlyAsAWholeWord)
{
    const QString prog = QStringLiteral("/usr/bin/sorvanel");
    const struct {
        QStringList arguments;
        bool watchdog;
    } cases[] = {
        {{prog}, false},
        {{prog, QStringLiteral("--watchdog")}, true},
        {{prog, QStringLiteral("-v"), QStringLiteral("--watchdog"), QStringLiteral("x")}, true},
        {{QStringLiteral("--watchdog")}, true},
        {{prog, QStringLiteral("--watchdog=1")}, false},
        {{prog, QStringLiteral("--Watchdog")}, false},
        {{prog, QStringLiteral("--watch")}, false},
        {{prog, QStringLiteral("--watchdogs")}, false},
        {{prog, QStringLiteral("-watchdog")}, false},
        {{prog, QStringLiteral(" --watchdog")}, false},
        {{}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LaunchOptions::fromArguments(c.arguments).launchedByWatchdog, c.watchdog)
            << c.arguments.join(u'|').toStdString();
}

TEST(MainWindowPlacementTest, CentredOnItsScreenAndShrunkToItsWorkArea)
{
    // The content asked for 980 x 842 (820 and a menu bar); openbox's frame around it.
    const QSize wanted(980, 842);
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
        EXPECT_TRUE(c.area.contains(at.marginsAdded(c.frame))) << c.name;
    }
}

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
        const QRect at = WindowPlace::fit(area, frame, c.content.size(), c.content.topLeft() - QPoint(1, 24));
        EXPECT_EQ(at, c.at) << c.name;
        EXPECT_TRUE(area.contains(at.marginsAdded(frame))) << c.name;
    }
}

TEST(MainWindowPlacementTest, ThePagesMinimumGivesWayToASmallWorkArea)
{
    const QSize minimum(900, 680);
    const QMargins frame(1, 24, 1, 5);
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

// ---------------------------------------------------------------- launch paths

TEST_F(AppDelegateTest, NormalLaunchShowsTheMainWindowAndTheStatusItem)
{
    ASSERT_TRUE(launch());
    ASSERT_NE(delegate->mainWindow(), nullptr);
    EXPECT_TRUE(delegate->mainWindow()->isVisible());
    EXPECT_EQ(delegate->mainWindow()->windowTitle(), QStringLiteral("Quenlow"));
    ASSERT_NE(delegate->statusItem(), nullptr);
    ASSERT_NE(delegate->statusItem()->strip(), nullptr);
    EXPECT_TRUE(delegate->statusItem()->strip()->isVisible());
    EXPECT_EQ(statusTitle(), QString());
    EXPECT_FALSE(delegate->isAccessory());
    EXPECT_TRUE(lock->isHeld());
}

TEST_F(AppDelegateTest, TheMainWindowsFirstFrameFindsTheStartPageWholeAndInPlace)
{
    make();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // Nothing is painted before the event loop turns: everything the first frame shows must
    // stand where it belongs now, not one turn later.
    QMainWindow *window = delegate->mainWindow();
    ASSERT_TRUE(window && window->isVisible());
    auto *view = qobject_cast<MainView *>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    const int top = window->menuBar()->isNativeMenuBar() ? 0 : window->menuBar()->geometry().bottom() + 1;
    EXPECT_EQ(view->geometry(), QRect(0, top, window->width(), window->height() - top));
    auto *start = qobject_cast<StartView *>(view->page());
    ASSERT_NE(start, nullptr);
    QWidget *button = start->startButton();
    ASSERT_TRUE(button->isVisible());
    const QRect placed(button->mapTo(window, QPoint(0, 0)), button->size());
    EXPECT_FALSE(placed.isEmpty());
    EXPECT_TRUE(QRect(QPoint(0, top), view->size()).contains(placed)) << placed.x() << "," << placed.y();
}

TEST_F(AppDelegateTest, StatusItemComesRightAfterTheMainWindowsFirstFrame)
{
    const auto strip = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("statusStrip"))
                return w;
        return static_cast<QWidget *>(nullptr);
    };
    make();
    QSignalSpy firstFrame(delegate.get(), &AppDelegate::firstFrameShown);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(delegate->mainWindow()->isVisible());
    // Nothing but the window's own first frame comes before the window.
    EXPECT_EQ(strip(), nullptr);
    EXPECT_EQ(firstFrame.count(), 0);
    for (int turn = 0; turn < 20 && !strip(); ++turn)
        QApplication::processEvents();
    ASSERT_NE(strip(), nullptr);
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
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            toolkitWarnings.append(text);
    });
    statusKind = platform::StatusItem::Kind::tray;
    ASSERT_TRUE(launch());
    for (int turn = 0; turn < 20 && !delegate->statusItem(); ++turn)
        QApplication::processEvents();
    qInstallMessageHandler(before);
    ASSERT_NE(delegate->statusItem(), nullptr);
    EXPECT_TRUE(delegate->statusItem()->usesTray());
    EXPECT_TRUE(toolkitWarnings.filter(QStringLiteral("QSystemTrayIcon")).isEmpty()) << toolkitWarnings.join(u'\n').toStdString();
}

TEST_F(AppDelegateTest, WatchdogRelaunchWithASessionGetsItsStatusItemAtTheFirstTurn)
{
    saveSession(makeSession({Segment{SegmentKind::work, 600}}, kT0 - 60));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    EXPECT_EQ(delegate->mainWindow(), nullptr);
    QApplication::processEvents();
    bool found = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        found = found || (w->objectName() == QLatin1String("statusStrip") && w->isVisible());
    EXPECT_TRUE(found);
    EXPECT_FALSE(statusTitle().isEmpty());
}

// The floating timer stands clear of the status strip however the two come up.
struct StripCase {
    const char *name;
    bool relaunchWithSession; // the timer is there before the strip
    AppLanguage language;
};
void PrintTo(const StripCase &c, std::ostream *os) { *os << c.name; }

class TimerBesideTheStrip : public AppDelegateTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(TimerBesideTheStrip, StandsBelowItWithTheTimersMargin)
{
    const StripCase &c = GetParam();
    // Without the backdrop: its column is the other area the timer's first place keeps
    // clear of, and on this small screen it would move the timer away from the strip.
    const auto withoutBackdrop = [this] {
        AppSettings s = delegate->data()->settings();
        s.showQuoteBackdrop = false;
        delegate->data()->setSettings(s);
    };
    if (c.relaunchWithSession) {
        saveSession(makeSession({Segment{SegmentKind::work, 600}}, kT0 - 60));
        ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
        setLanguage(c.language);
        withoutBackdrop();
        tickAt(61);
    } else {
        ASSERT_TRUE(launch());
        setLanguage(c.language);
        withoutBackdrop();
        engine().begin(makeSession({Segment{SegmentKind::work, 600}}));
    }
    QWidget *strip = nullptr;
    for (int turn = 0; turn < 20 && !strip; ++turn) {
        QApplication::processEvents();
        if (delegate->statusItem())
            strip = delegate->statusItem()->strip();
    }
    ASSERT_NE(strip, nullptr);
    QApplication::processEvents();
    QWidget *timer = delegate->floatingTimer()->window();
    ASSERT_TRUE(timer->isVisible());
    const QRect bar = strip->frameGeometry();
    const QRect panel = timer->frameGeometry();
    EXPECT_EQ(panel.top(), bar.bottom() + 1 + 16) << c.name;
    EXPECT_EQ(panel.left(), 24);
    EXPECT_TRUE(strip->screen()->availableGeometry().contains(panel));
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerBesideTheStrip,
                         ::testing::Values(StripCase{"relaunchedPersian", true, AppLanguage::persian},
                                           StripCase{"begunPersian", false, AppLanguage::persian},
                                           StripCase{"begunEnglish", false, AppLanguage::english}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, SecondCopyEndsItsLaunchWithoutWritingOrShowingAnything)
{
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    make();
    lock->heldElsewhere = true;
    EXPECT_FALSE(delegate->applicationDidFinishLaunching());

    EXPECT_EQ(delegate->statusItem(), nullptr);
    EXPECT_EQ(delegate->mainWindow(), nullptr);
    EXPECT_EQ(delegate->overlayWindows(), nullptr);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
    EXPECT_TRUE(QDir(dataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // Its own quit goes through.
    EXPECT_TRUE(delegate->applicationShouldTerminate());
}

TEST_F(AppDelegateTest, LockThatCannotBeTakenEndsTheLaunchAndSaysWhy)
{
    saveSession(makeSession({Segment{SegmentKind::work, 600}}, kT0 - 60));
    QStringList notices;
    AppEnvironment env = environment();
    lock->unavailable = true;
    env.showNotice = [&](const QString &text) { notices << text; };
    delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel"), QStringLiteral("--watchdog")},
                                             std::move(env));
    EXPECT_FALSE(delegate->applicationDidFinishLaunching());
    EXPECT_EQ(delegate->controller(), nullptr) << "no engine runs without the lock";
    EXPECT_TRUE(watchdog->calls.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(noticePath(dataDir)));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("data folder unusable, nothing can be saved: ") + dataDir});
}

TEST_F(AppDelegateTest, DataFolderThatCannotBeUsedIsToldOnceAndTheProgramRunsOn)
{
    // A file where the folder should be: nothing can ever be saved there.
    QFile blocker(dataDir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList notices;
    AppEnvironment env = environment();
    env.showNotice = [&](const QString &text) { notices << text; };
    delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(env));
    EXPECT_TRUE(delegate->applicationDidFinishLaunching());
    delegate->data()->addThought(QStringLiteral("kept in memory only"));
    delegate->showMainWindow();
    // Told once, in the language the program speaks (the saved one cannot be read).
    EXPECT_EQ(notices, QStringList{AppStrings::persian().dataFolderUnusable(noticePath(dataDir))});
    EXPECT_TRUE(QFileInfo(dataDir).isFile());
}

TEST_F(AppDelegateTest, NoticeOfAnUnusableFolderStaysAboveTheMainWindow)
{
    QFile blocker(dataDir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(launch());
    ASSERT_TRUE(delegate->mainWindow());
    // A dialog of the main window, shown after it: the window cannot come above it.
    const QList<QMessageBox *> boxes = delegate->mainWindow()->findChildren<QMessageBox *>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first()->isVisible());
    EXPECT_FALSE(boxes.first()->isModal());
    EXPECT_EQ(boxes.first()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(boxes.first()->text().contains(noticePath(dataDir)));
}

// A session that ended early and could only be set aside is recorded at the next start;
// the user hears, in the program's words, that the reason typed for its end is missing.
TEST_F(AppDelegateTest, ASessionSetAsideIsRecordedAndItsLostReasonTold)
{
    const ActiveSession session = makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 3600);
    saveSession(session);
    ASSERT_TRUE(QDir(dataDir).rename(dataFile::activeSession(),
                                     dataFile::unrecordedSession(kT0 - 3000, QStringLiteral("aborted"))));
    QStringList notices;
    AppEnvironment env = environment();
    env.showNotice = [&](const QString &text) { notices << text; };
    delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(env));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    delegate->showMainWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, 2000));
    EXPECT_EQ(notices, QStringList{AppStrings::current().reasonNotKept});
    ASSERT_EQ(delegate->data()->history().size(), 1);
    EXPECT_EQ(delegate->data()->history().first().id, session.id);
    EXPECT_EQ(delegate->data()->history().first().outcome, SessionOutcome::aborted);
    EXPECT_FALSE(engine().isActive());
    EXPECT_TRUE(QDir(dataDir).entryList({QStringLiteral("active-session.json*")}).isEmpty());
}

TEST_F(AppDelegateTest, DataFileProblemsAreToldOnceEachAfterTheWindowShows)
{
    QDir().mkpath(dataDir);
    QFile damaged(QDir(dataDir).filePath(dataFile::thoughts()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(R"([{"text":1},{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","text":"kept","createdAt":1,"done":false}])");
    damaged.close();
    QStringList notices;
    bool windowWasUp = false;
    AppEnvironment env = environment();
    env.showNotice = [&](const QString &text) {
        notices << text;
        windowWasUp = delegate->mainWindow() && delegate->mainWindow()->isVisible();
    };
    delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(env));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    const AppStrings &s = AppStrings::persian();
    const QString copy = QDir(dataDir).filePath(dataFile::thoughts() + QStringLiteral(".unreadable-20260509T061320Z"));
    EXPECT_EQ(notices, QStringList{s.recordsUnreadable(QChar(0x2068) + dataFile::thoughts() + QChar(0x2069), noticePath(copy))});
    EXPECT_TRUE(windowWasUp);
    EXPECT_TRUE(QFile::exists(copy));

    notices.clear();
    {
        FileSizeLimit full(16);
        delegate->data()->addThought(QStringLiteral("one"));
        delegate->data()->addThought(QStringLiteral("two"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, QStringList{s.fileNotSaved(QChar(0x2068) + dataFile::thoughts() + QChar(0x2069), noticePath(dataDir))});
    EXPECT_EQ(delegate->data()->thoughts().size(), 3);
}

// Deleting the lock file while the program runs lets no second copy in: the second start
// finds the first one answering, leaves, and the first takes its lock back.
TEST_F(AppDelegateTest, DeletedLockFileNeverLetsASecondCopyIn)
{
    const QString lockPath = QDir(dataDir).filePath(QString::fromLatin1(platform::instanceLockFileName));
    AppEnvironment first = environment();
    first.instanceLock = std::make_unique<platform::FileInstanceLock>(lockPath);
    delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(first));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(QFile::remove(lockPath));

    AppEnvironment second = environment();
    second.instanceLock = std::make_unique<platform::FileInstanceLock>(lockPath);
    AppDelegate other(QStringList{QStringLiteral("sorvanel")}, std::move(second));
    EXPECT_FALSE(other.applicationDidFinishLaunching());
    EXPECT_EQ(other.controller(), nullptr);

    delegate->keepInstanceLock();
    platform::FileInstanceLock third(lockPath);
    EXPECT_EQ(third.tryLock(), platform::InstanceLock::Attempt::heldElsewhere);
}

// With the lock file and the reopen socket both deleted while a session runs, a second copy
// can start and pick the session up. The first one, finding its lock held elsewhere, lets go
// of the session without ending it and leaves, so one engine runs on the folder.
TEST_F(AppDelegateTest, ACopyWhoseLockAnotherCopyTookLeavesTheSessionToIt)
{
    const QString lockPath = QDir(dataDir).filePath(QString::fromLatin1(platform::instanceLockFileName));
    const ActiveSession session = makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 300);
    saveSession(session);
    AppEnvironment first = environment();
    first.instanceLock = std::make_unique<platform::FileInstanceLock>(lockPath);
    bool quit = false;
    first.endEventLoop = [&] { quit = true; };
    fakes::FakeWatchdogAgent *firstWatchdog = watchdog;
    fakes::FakeWorkspace *firstWorkspace = workspace;
    delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(first));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(engine().isActive());
    const QString socket = platform::ReopenChannel::socketPathFor(dataDir);
    ASSERT_TRUE(QFile::remove(lockPath));
    QFile::remove(socket);

    AppEnvironment second = environment();
    second.instanceLock = std::make_unique<platform::FileInstanceLock>(lockPath);
    AppDelegate other(QStringList{QStringLiteral("sorvanel"), QStringLiteral("--watchdog")}, std::move(second));
    ASSERT_TRUE(other.applicationDidFinishLaunching());
    ASSERT_TRUE(other.controller()->isActive());
    const QByteArray saved = [&] {
        QFile f(QDir(dataDir).filePath(dataFile::activeSession()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    firstWatchdog->calls.clear();
    const qsizetype requestsBefore = firstWorkspace->requests().size();

    // The first copy's next look at its lock; the program ends.
    delegate->keepInstanceLock();
    EXPECT_TRUE(QTest::qWaitFor([&] { return quit; }, 5000));
    EXPECT_TRUE(delegate->hasLeftToOtherCopy());
    EXPECT_FALSE(engine().isActive());
    EXPECT_TRUE(engine().overlay().isNone());
    // Nothing of the session is undone or recorded here: it goes on in the other copy.
    EXPECT_TRUE(delegate->data()->history().isEmpty());
    EXPECT_TRUE(firstWatchdog->calls.isEmpty());
    EXPECT_EQ(firstWorkspace->requests().size(), requestsBefore);
    QFile f(QDir(dataDir).filePath(dataFile::activeSession()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
    EXPECT_TRUE(other.controller()->isActive());
    EXPECT_EQ(other.controller()->session()->id, session.id);
    EXPECT_EQ(countLog(QStringLiteral("instance.lock was replaced and another copy holds it; leaving this folder to it")), 1);

    // Later looks change nothing, and the other copy keeps its lock.
    delegate->keepInstanceLock();
    platform::FileInstanceLock third(lockPath);
    EXPECT_EQ(third.tryLock(), platform::InstanceLock::Attempt::heldElsewhere);
    other.keepInstanceLock();
    EXPECT_FALSE(other.hasLeftToOtherCopy());
    EXPECT_TRUE(other.controller()->isActive());
}

TEST_F(AppDelegateTest, SecondCopyLeavesTheFilesOfTheRunningCopyAlone)
{
    saveSession(makeSession({Segment{SegmentKind::work, 600}}));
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
    EXPECT_EQ(QDir(dataDir).entryList(QDir::Files | QDir::Hidden), QStringList{dataFile::activeSession()});
    EXPECT_TRUE(watchdog->calls.isEmpty());
}

TEST_F(AppDelegateTest, WatchdogLaunchStaysOnlyWhenThereIsSomethingToShow)
{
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
        {"ended long ago", makeSession({Segment{SegmentKind::work, 600}}, kT0 - 7200), false,
         OverlayState::Kind::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.reset();
        QDir(dataDir).removeRecursively();
        if (c.saved)
            saveSession(*c.saved);
        EXPECT_EQ(launch({QStringLiteral("--watchdog")}), c.keepsRunning);
        EXPECT_EQ(delegate->mainWindow(), nullptr);
        EXPECT_TRUE(delegate->isAccessory());
        EXPECT_EQ(engine().overlay().kind, c.overlay);
    }
}

TEST_F(AppDelegateTest, WatchdogLaunchWithARunningSessionResumesItWithoutAWindow)
{
    saveSession(makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 300));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    EXPECT_TRUE(engine().isActive());
    EXPECT_EQ(delegate->mainWindow(), nullptr);
    EXPECT_EQ(statusTitle(), QStringLiteral(" ") + appLanguage::compactRemaining(AppLanguage::persian, 1500));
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
        static_cast<fakes::FakeInstanceLock *>(env.instanceLock.get())->heldElsewhere = true;
        return env;
    }());
    EXPECT_FALSE(second.applicationDidFinishLaunching());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->mainWindow() && delegate->mainWindow()->isVisible(); }, 3000));
    EXPECT_TRUE(engine().isActive());
}

TEST_F(AppDelegateTest, OnlyTheReopenRequestItselfIsHeard)
{
    saveSession(makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 300));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    QLocalSocket socket;
    socket.connectToServer(platform::ReopenChannel::socketPathFor(dataDir));
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("show everything\n");
    socket.waitForBytesWritten(1000);
    // The program has read the line once it hangs up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate->mainWindow(), nullptr);
}

TEST_F(AppDelegateTest, NormalLaunchWithASavedSessionResumesItAndStillShowsTheWindow)
{
    AppSettings settings;
    settings.lockPhoneToo = true;
    saveSettings(settings);
    const ActiveSession saved = makeSession({Segment{SegmentKind::work, 1800}}, kT0 - 300);
    saveSession(saved);
    ASSERT_TRUE(launch());
    EXPECT_TRUE(engine().isActive());
    ASSERT_NE(delegate->mainWindow(), nullptr);
    EXPECT_TRUE(delegate->mainWindow()->isVisible());
    EXPECT_TRUE(delegate->isAccessory());
    // The phone is locked again after every resume.
    EXPECT_EQ(phone->starts, QList<QUuid>{saved.id});
}

// ---------------------------------------------------------------- quitting rule

TEST_F(AppDelegateTest, QuitBeforeLaunchAndWithoutASessionIsGranted)
{
    make();
    EXPECT_TRUE(delegate->applicationShouldTerminate());
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_TRUE(delegate->applicationShouldTerminate());
}

TEST_F(AppDelegateTest, QuitDuringASessionIsRefusedAndBringsTheOneMainWindowForward)
{
    saveSession(makeSession({Segment{SegmentKind::work, 1800}}));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    ASSERT_EQ(delegate->mainWindow(), nullptr);

    EXPECT_FALSE(delegate->applicationShouldTerminate());
    QMainWindow *window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(delegate->applicationShouldTerminate());
    EXPECT_EQ(delegate->mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(engine().isActive());
}

TEST_F(AppDelegateTest, QuitDuringASessionIsGrantedOnceThePowerOffNoticeCame)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 1800}}));
    ASSERT_FALSE(delegate->applicationShouldTerminate());

    workspace->simulatePowerOff();
    EXPECT_FALSE(delegate->isSystemShuttingDown()); // delivered later, never inside the call
    workspace->deliverNotices();
    EXPECT_TRUE(delegate->isSystemShuttingDown());
    EXPECT_TRUE(delegate->applicationShouldTerminate());
    // A cancelled power-off keeps the flag.
    EXPECT_TRUE(delegate->applicationShouldTerminate());
}

TEST_F(AppDelegateTest, QuitAfterTheSessionEndedIsGrantedWhileTheSummaryShows)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 60}}));
    tickAt(61);
    ASSERT_FALSE(engine().isActive());
    ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::finished);
    EXPECT_TRUE(delegate->applicationShouldTerminate());
}

TEST_F(AppDelegateTest, QuitSavesWhatWaitsOnceMoreAndAsksWhenItStillCannot)
{
    const struct {
        const char *name;
        bool roomAtQuit;
        bool answer;
        bool quits;
        QStringList logEnd;
    } cases[] = {
        {"the file can be saved again", true, false, true, {"saved thoughts.json again"}},
        {"still not, kept running", false, false, false,
         {"asked at quit, still not saved: thoughts.json", "kept running to save them"}},
        {"still not, quit anyway", false, true, true,
         {"asked at quit, still not saved: thoughts.json", "quit without saving thoughts.json"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.reset();
        QDir(dataDir).removeRecursively();
        QStringList asked;
        AppEnvironment env = environment();
        env.askQuitAnyway = [&](const QString &text) {
            asked << text;
            return c.answer;
        };
        delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(env));
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
        // A folder in the file's place refuses the save, as a full disk would, while the
        // log can still be written.
        ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::thoughts()));
        delegate->data()->addThought(QStringLiteral("parked where it cannot be saved"));
        ASSERT_TRUE(delegate->data()->hasUnsaved());
        if (c.roomAtQuit)
            ASSERT_TRUE(QDir(dataDir).rmdir(dataFile::thoughts()));

        EXPECT_EQ(delegate->requestQuit(), c.quits);
        const QString folder = noticePath(dataDir);
        EXPECT_EQ(asked, c.roomAtQuit ? QStringList() : QStringList{AppStrings::persian().unsavedAtQuit({QChar(0x2068) + dataFile::thoughts() + QChar(0x2069)}, folder)});
        EXPECT_EQ(delegate->data()->hasUnsaved(), !c.roomAtQuit);
        if (c.roomAtQuit) {
            QFile thoughts(QDir(dataDir).filePath(dataFile::thoughts()));
            ASSERT_TRUE(thoughts.open(QIODevice::ReadOnly));
            EXPECT_TRUE(thoughts.readAll().contains("parked where it cannot be saved"));
        }
        QFile log(QDir(dataDir).filePath(dataFile::eventsLog()));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), c.logEnd.size());
        for (qsizetype i = 0; i < c.logEnd.size(); ++i)
            EXPECT_TRUE(lines[lines.size() - c.logEnd.size() + i].endsWith(c.logEnd[i])) << lines.join(u'\n').toStdString();
        QDir(dataDir).rmdir(dataFile::thoughts());
        // The exit a granted quit queued must end no later test's loop.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
}

// A session ended while the history cannot be written keeps its record for the next start:
// the history loses nothing, and the question and the log name only what is really lost.
TEST_F(AppDelegateTest, AHistoryWhoseSessionsAreKeptForTheNextStartIsNotCalledLost)
{
    const struct {
        const char *name;
        bool thoughtUnsaved;
        bool roomForTheRecord;
        QStringList asked;
    } cases[] = {
        {"only the history, its record kept", false, true, {}},
        {"a thought as well", true, true, {QStringLiteral("thoughts.json")}},
        // The session's file goes aside under a name that holds all its record needs.
        {"no room for the record either", false, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.reset();
        QDir(dataDir).removeRecursively();
        QList<QStringList> asked;
        AppEnvironment env = environment();
        env.askQuitAnyway = [&](const QString &) {
            asked << delegate->data()->lostFiles();
            return true;
        };
        delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(env));
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
        delegate->data()->history();
        // Folders in the files' places refuse their saves, as a full disk would.
        ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::history()));
        const ActiveSession session = makeSession({Segment{SegmentKind::work, 60}});
        if (!c.roomForTheRecord)
            ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::endedSessionRoom(session.id)));
        engine().begin(session);
        tickAt(61);
        ASSERT_FALSE(engine().isActive());
        ASSERT_TRUE(delegate->data()->unsavedFiles().contains(dataFile::history()));
        if (c.thoughtUnsaved) {
            ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::thoughts()));
            delegate->data()->addThought(QStringLiteral("parked where it cannot be saved"));
        }

        EXPECT_TRUE(delegate->requestQuit());
        EXPECT_EQ(asked, c.asked.isEmpty() ? QList<QStringList>() : QList<QStringList>{c.asked});
        delegate.reset();
        const QStringList lines = logLines();
        const bool historyKept = !c.asked.contains(dataFile::history());
        EXPECT_EQ(lines.contains(QStringLiteral("history.json not saved; the sessions it lacks are kept for the next start")),
                  historyKept)
            << lines.join(u'\n').toStdString();
        for (const QString &line : lines)
            if (line.startsWith(QStringLiteral("closed with unsaved files")) || line.startsWith(QStringLiteral("asked at quit"))
                || line.startsWith(QStringLiteral("quit without saving")))
                EXPECT_EQ(line.contains(dataFile::history()), !historyKept) << line.toStdString();
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
}

// The question names one, two and three files. Each language joins the last name its own way and
// agrees its verb with their number; in Persian each Latin name stands apart from the sentence,
// so that a reader going right to left meets the names in their order.
TEST_F(AppDelegateTest, TheQuitQuestionListsOneTwoAndThreeFilesInEveryLanguage)
{
    ASSERT_TRUE(launch());
    // Folders in the files' places refuse their saves, as a full disk would.
    ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::thoughts()));
    ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::profiles()));
    delegate->data()->addThought(QStringLiteral("parked where it cannot be saved"));
    struct Joining {
        const char16_t *twoJoiner;
        const char16_t *oneVerb;
        const char16_t *manyVerb;
    };
    const auto joining = [](AppLanguage language) {
        switch (language) {
        case AppLanguage::persian: return Joining{u"» و «", u"ذخیره نمی\u200cشود:", u"ذخیره نمی\u200cشوند:"};
        case AppLanguage::german: return Joining{u"“ und „", u"“ kann in", u"“ können in"};
        default: return Joining{u"” and “", u"” still cannot", u"” still cannot"};
        }
    };
    for (const int files : {1, 2, 3}) {
        if (files == 2)
            delegate->data()->setProfiles({Profile(QStringLiteral("Writing"), SessionMode::pomodoro)});
        if (files == 3) {
            QFile::remove(QDir(dataDir).filePath(dataFile::settings()));
            ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::settings()));
            setLanguage(AppLanguage::english);
            setLanguage(AppLanguage::persian);
        }
        const QStringList unsaved = delegate->data()->unsavedFiles();
        ASSERT_EQ(unsaved.size(), files);
        for (const AppLanguage language : appLanguage::allCases()) {
            setLanguage(language);
            SCOPED_TRACE(appLanguage::rawValue(language).toStdString() + " x " + std::to_string(files));
            QString shown;
            QTimer look;
            look.setInterval(20);
            QObject::connect(&look, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible() || !shown.isEmpty())
                    return;
                shown = box->text();
                screenshots::settle();
                screenshots::save(box, QStringLiteral("quit-question-%1-files-").arg(files) + appLanguage::rawValue(language));
                box->reject();
            });
            look.start();
            EXPECT_FALSE(delegate->requestQuit());
            QStringList isolatedNames;
            for (const QString &file : unsaved)
                isolatedNames << QChar(0x2068) + file + QChar(0x2069);
            const QString folder = noticePath(dataDir);
            EXPECT_EQ(shown, AppStrings::forLanguage(language).unsavedAtQuit(isolatedNames, folder));
            const Joining j = joining(language);
            EXPECT_EQ(shown.contains(QString::fromUtf16(j.twoJoiner)), files > 1) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QString::fromUtf16(files == 1 ? j.oneVerb : j.manyVerb))) << shown.toStdString();
            if (language != AppLanguage::persian)
                continue;
            // Laid out right to left on one line, each name stands left of the one before it.
            QTextLayout layout(shown);
            QTextOption option;
            option.setTextDirection(Qt::RightToLeft);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(100000);
            layout.endLayout();
            qreal previous = std::numeric_limits<qreal>::max();
            for (const QString &file : unsaved) {
                const qreal x = line.cursorToX(int(shown.indexOf(file)) + 1);
                EXPECT_LT(x, previous) << file.toStdString();
                previous = x;
            }
        }
    }
}

TEST_F(AppDelegateTest, ATerminationSignalAsksNobodyAndLogsWhatIsLost)
{
    const struct {
        const char *name;
        int signalNumber;
        bool signalDuringQuestion;
        // What kept the file from its save is gone before the signal, with no session whose
        // end would save it: the save at the signal takes it and nothing is lost.
        bool blockerGoneFirst = false;
    } cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGINT while the user's own question is open", SIGINT, true},
        {"SIGTERM once the disk has room again", SIGTERM, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.reset();
        QDir(dataDir).removeRecursively();
        int asked = 0;
        int ended = 0;
        AppEnvironment env = environment();
        env.askQuitAnyway = [&](const QString &) {
            ++asked;
            if (c.signalDuringQuestion) {
                ::raise(c.signalNumber);
                QTest::qWaitFor([&] { return ended > 0; }, 2000);
            }
            return false;
        };
        env.endEventLoop = [&] { ++ended; };
        delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(env));
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
        // In the middle of a session, which a power-off ends all the same.
        if (!c.blockerGoneFirst)
            engine().begin(makeSession({Segment{SegmentKind::work, 60}}));
        ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::thoughts()));
        delegate->data()->addThought(QStringLiteral("parked where it cannot be saved"));
        ASSERT_TRUE(delegate->data()->hasUnsaved());

        if (c.signalDuringQuestion) {
            // The user's quit after the session: the question comes, then the signal.
            tickAt(61);
            ASSERT_FALSE(engine().isActive());
            EXPECT_TRUE(delegate->requestQuit());
            EXPECT_EQ(asked, 1);
        } else {
            if (c.blockerGoneFirst)
                ASSERT_TRUE(QDir(dataDir).rmdir(dataFile::thoughts()));
            ::raise(c.signalNumber);
            EXPECT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 2000));
            EXPECT_EQ(asked, 0);
        }
        EXPECT_TRUE(delegate->isSystemShuttingDown());
        const int notSaved = c.blockerGoneFirst ? 0 : 1;
        EXPECT_EQ(countLog(QStringLiteral("quit on signal %1, not saved: thoughts.json").arg(c.signalNumber)), notSaved)
            << logLines().join(u'\n').toStdString();
        if (c.blockerGoneFirst) {
            QFile saved(QDir(dataDir).filePath(dataFile::thoughts()));
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_TRUE(saved.readAll().contains("parked where it cannot be saved"));
        }
        EXPECT_EQ(countLog(QStringLiteral("kept running to save them")), 0);
        // A second signal ends nothing twice and asks nothing.
        ::raise(c.signalNumber);
        QTest::qWait(50);
        EXPECT_EQ(countLog(QStringLiteral("quit on signal %1, not saved: thoughts.json").arg(c.signalNumber)), notSaved);
        EXPECT_EQ(asked, c.signalDuringQuestion ? 1 : 0);
        QDir(dataDir).rmdir(dataFile::thoughts());
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
}

// A signal ends the program from under the end-session screen: a reason typed there goes
// with it, and the log says so without the user's words.
TEST_F(AppDelegateTest, ATerminationSignalLogsThatAReasonTypedOnTheEndSessionScreenIsLost)
{
    const struct {
        const char *name;
        QString typed;
        bool logged;
    } cases[] = {
        {"a reason typed", QStringLiteral("the school called"), true},
        {"nothing typed", QString(), false},
        {"only spaces", QStringLiteral("   "), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.reset();
        QDir(dataDir).removeRecursively();
        int ended = 0;
        AppEnvironment env = environment();
        env.endEventLoop = [&] { ++ended; };
        delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(env));
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
        engine().begin(makeSession({Segment{SegmentKind::work, 1800}}));
        engine().beginEmergencyExit();
        ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::emergencyExit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->overlayWindows()->primaryShield() != nullptr; }, 2000));
        AppTextField *field = static_cast<ShieldWindow *>(delegate->overlayWindows()->primaryShield())
                                  ->view()
                                  ->emergencyExitScreen()
                                  ->reasonField();
        field->setText(c.typed);

        ::raise(SIGTERM);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 2000));
        const QStringList lines = logLines();
        EXPECT_EQ(countLog(QStringLiteral("quit on signal %1, lost the reason typed on the end-session screen").arg(SIGTERM)),
                  c.logged ? 1 : 0)
            << lines.join(u'\n').toStdString();
        if (!c.typed.trimmed().isEmpty())
            for (const QString &line : lines)
                EXPECT_FALSE(line.contains(c.typed)) << line.toStdString();
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
}

// ---------------------------------------------------------------- status title

TEST_F(AppDelegateTest, StatusTitleCountsDownTheSegmentInTheCurrentLanguage)
{
    AppSettings settings;
    settings.language = AppLanguage::english;
    saveSettings(settings);
    ASSERT_TRUE(launch());
    EXPECT_EQ(statusTitle(), QString());

    // 1,500 s left in the first segment, far more in the whole plan.
    engine().begin(makeSession({Segment{SegmentKind::work, 1500}, Segment{SegmentKind::shortBreak, 300},
                                Segment{SegmentKind::work, 1500}}));
    EXPECT_EQ(statusTitle(), QStringLiteral(" 25 min"));
    tickAt(1501); // into the break: the break's own time counts
    EXPECT_EQ(statusTitle(), QStringLiteral(" 5 min"));

    tickAt(2 * 1500 + 300 + 1);
    EXPECT_FALSE(engine().isActive());
    EXPECT_EQ(statusTitle(), QString());

    engine().begin(makeSession({Segment{SegmentKind::work, 4000}}, clock.now()));
    EXPECT_EQ(statusTitle(), QStringLiteral(" 1:07"));
}

// ---------------------------------------------------------------- backdrop

TEST_F(AppDelegateTest, BackdropFollowsLockedSegmentsAndItsSetting)
{
    ASSERT_TRUE(launch());
    BackdropWindows *backdrop = delegate->backdropWindows();
    engine().begin(makeSession({Segment{SegmentKind::work, 60}, Segment{SegmentKind::shortBreak, 60},
                                Segment{SegmentKind::work, 60}, Segment{SegmentKind::lockedBreak, 60},
                                Segment{SegmentKind::work, 60}}));
    EXPECT_TRUE(backdrop->isVisible());

    tickAt(61); // free break
    EXPECT_FALSE(backdrop->isVisible());
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 1);
    tickAt(62);
    tickAt(63);
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 1);

    tickAt(121); // work again
    EXPECT_TRUE(backdrop->isVisible());
    tickAt(181); // locked break
    EXPECT_TRUE(backdrop->isVisible());
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 1);

    // Turned off: gone at the next tick, logged once, and not again on later ticks.
    AppSettings settings = delegate->data()->settings();
    settings.showQuoteBackdrop = false;
    delegate->data()->setSettings(settings);
    tickAt(182);
    EXPECT_FALSE(backdrop->isVisible());
    for (int t = 183; t < 190; ++t)
        tickAt(t);
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 2);

    // The end of the session leaves it hidden and writes nothing more.
    tickAt(301);
    EXPECT_FALSE(engine().isActive());
    EXPECT_FALSE(backdrop->isVisible());
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 2);
}

TEST_F(AppDelegateTest, BackdropGoesWhenTheSessionEnds)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 60}}));
    ASSERT_TRUE(delegate->backdropWindows()->isVisible());
    tickAt(61);
    EXPECT_FALSE(delegate->backdropWindows()->isVisible());
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 1);
}

// ---------------------------------------------------------------- floating timer

TEST_F(AppDelegateTest, FloatingTimerShowsOnlyDuringASessionWithItsSettingOn)
{
    for (const bool setting : {true, false}) {
        SCOPED_TRACE(setting);
        delegate.reset();
        QDir(dataDir).removeRecursively();
        AppSettings settings;
        settings.showFloatingTimer = setting;
        saveSettings(settings);
        ASSERT_TRUE(launch());
        EXPECT_FALSE(delegate->floatingTimer()->isVisible());
        engine().begin(makeSession({Segment{SegmentKind::work, 60}}));
        EXPECT_EQ(delegate->floatingTimer()->isVisible(), setting);
        tickAt(61);
        EXPECT_FALSE(delegate->floatingTimer()->isVisible());
    }
}

TEST_F(AppDelegateTest, SettingsPageSwitchesShowAndHidePanelsAtOnceDuringASession)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 600}}));
    SettingsView page(*delegate->data());
    page.show();
    AppToggle *timer = page.displayRows()->floatingTimerToggle();
    AppToggle *backdrop = page.displayRows()->backdropToggle();
    ASSERT_TRUE(delegate->floatingTimer()->isVisible());
    ASSERT_TRUE(delegate->backdropWindows()->isVisible());

    QTest::mouseClick(timer, Qt::LeftButton, {}, timer->rect().center());
    EXPECT_FALSE(delegate->floatingTimer()->isVisible());
    QTest::mouseClick(timer, Qt::LeftButton, {}, timer->rect().center());
    EXPECT_TRUE(delegate->floatingTimer()->isVisible());

    QTest::mouseClick(backdrop, Qt::LeftButton, {}, backdrop->rect().center());
    EXPECT_FALSE(delegate->backdropWindows()->isVisible());
    QTest::mouseClick(backdrop, Qt::LeftButton, {}, backdrop->rect().center());
    EXPECT_TRUE(delegate->backdropWindows()->isVisible());

    // Without a session the switch only stores the setting.
    tickAt(601);
    ASSERT_FALSE(engine().isActive());
    QTest::mouseClick(timer, Qt::LeftButton, {}, timer->rect().center());
    QTest::mouseClick(timer, Qt::LeftButton, {}, timer->rect().center());
    EXPECT_FALSE(delegate->floatingTimer()->isVisible());
}

TEST_F(AppDelegateTest, LanguageChosenOnTheSettingsPageTurnsTheMainWindowAndItsMenu)
{
    ASSERT_TRUE(launch());
    SettingsView page(*delegate->data());
    page.show();
    ASSERT_EQ(delegate->mainWindow()->layoutDirection(), Qt::RightToLeft);
    SegmentedBar *bar = page.languageBar();
    const QRectF english = bar->segmentRect(int(appLanguage::allCases().indexOf(AppLanguage::english)));
    QTest::mouseClick(bar, Qt::LeftButton, {}, english.center().toPoint());
    EXPECT_EQ(delegate->mainWindow()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(texts(delegate->mainWindow()->menuBar()->actions()).mid(1),
              (QStringList{QStringLiteral("Edit"), QStringLiteral("Window")}));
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
    for (int t = 1; t < 10; ++t)
        tickAt(t);
    delegate->refreshActivationPolicy();
    delegate->refreshActivationPolicy();
    EXPECT_EQ(countLog(QStringLiteral("activation accessory")), 1);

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
        delegate.reset();
        QDir(dataDir).removeRecursively();
        clock.set(kT0);
        if (byWatchdog) {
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
        EXPECT_TRUE(!delegate->mainWindow() || !delegate->mainWindow()->isVisible());

        engine().beginEmergencyExit();
        tickAt(200);
        engine().confirmEmergencyExit(QStringLiteral("the school called"));
        ASSERT_FALSE(engine().isActive());
        ASSERT_TRUE(engine().overlay().isNone());
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->mainWindow() && delegate->mainWindow()->isVisible(); }, 10000));
        auto *view = qobject_cast<MainView *>(delegate->mainWindow()->centralWidget());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->tab(), MainTab::start);
        EXPECT_NE(qobject_cast<StartView *>(view->page()), nullptr);
        EXPECT_EQ(countLog(QStringLiteral("main window shown after the emergency exit")), 1);
    }
}

TEST_F(AppDelegateTest, WatchdogCopyStaysWithoutATaskbarEntryAfterItsSession)
{
    saveSession(makeSession({Segment{SegmentKind::work, 60}}, kT0 - 30));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    EXPECT_TRUE(delegate->isAccessory());
    tickAt(31);
    ASSERT_FALSE(engine().isActive());
    EXPECT_TRUE(delegate->isAccessory());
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
        EXPECT_EQ(countLog(QStringLiteral("main window hidden")), 0);
        EXPECT_TRUE(delegate->isAccessory());
    }
}

TEST_F(AppDelegateTest, ClosingTheMainWindowHidesItAndGivesBackItsPicture)
{
    ASSERT_TRUE(launch());
    QMainWindow *window = delegate->mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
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
        {"maximized, then closed", [](QMainWindow *w) { w->showMaximized(); w->close(); }, true},
        {"maximized, then minimized", [](QMainWindow *w) { w->showMaximized(); w->showMinimized(); }, true},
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

// ---------------------------------------------------------------- shields

TEST_F(AppDelegateTest, ShieldsStillFadingOutGoWithTheDelegate)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession(
        {Segment{SegmentKind::work, 60}, Segment{SegmentKind::lockedBreak, 60}, Segment{SegmentKind::work, 60}}));
    tickAt(61);
    ASSERT_TRUE(delegate->overlayWindows()->isShowing());
    const QList<QPointer<QWidget>> shields = delegate->overlayWindows()->windows();
    ASSERT_FALSE(shields.isEmpty());

    tickAt(121); // the shields start fading out; no event loop runs to finish the fade
    EXPECT_FALSE(delegate->overlayWindows()->isShowing());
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
        delegate.reset();
        QDir(dataDir).removeRecursively();
        AppSettings settings;
        settings.lockPhoneToo = lockPhone;
        saveSettings(settings);
        clock.set(kT0);
        ASSERT_TRUE(launch());
        const ActiveSession session = makeSession({Segment{SegmentKind::work, 60}});
        engine().begin(session);
        EXPECT_EQ(phone->starts, lockPhone ? QList<QUuid>{session.id} : QList<QUuid>{});
        EXPECT_TRUE(phone->ends.isEmpty());
        tickAt(61);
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
    hotKey->press();
    QApplication::processEvents();
    EXPECT_TRUE(!delegate->quickThought()->window() || !delegate->quickThought()->window()->isVisible());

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
    hotKey->press();
    QApplication::processEvents();
    QWidget *panel = delegate->quickThought()->window();
    ASSERT_NE(panel, nullptr);
    delegate->quickThought()->field()->setText(QStringLiteral("call the bank"));

    tickAt(61); // the locked break raises its shield, which takes the keyboard
    ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::lockedBreak);
    QApplication::processEvents();
    ASSERT_NE(QGuiApplication::focusWindow(), panel->windowHandle());

    // The test display may take the focus away again when the shield's window goes, which a
    // desktop does not: what counts is that the panel was made the active window.
    struct Activations : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::WindowActivate;
            return false;
        }
    } activations;
    panel->installEventFilter(&activations);
    tickAt(121); // work again: the shield goes
    ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::none);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count > 0; }, 2000));
    EXPECT_EQ(delegate->quickThought()->window(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(delegate->quickThought()->field()->text(), QStringLiteral("call the bank"));
}

TEST_F(AppDelegateTest, ASaveFailingUnderTheEndSessionScreenLeavesItTheKeyboardAndIsToldOnceItIsGone)
{
    ASSERT_TRUE(launch());
    // Everything that comes after the main window's first frame is up.
    QSignalSpy firstFrame(delegate.get(), &AppDelegate::firstFrameShown);
    ASSERT_TRUE(firstFrame.wait(3000));
    QApplication::processEvents();
    engine().begin(makeSession({Segment{SegmentKind::work, 1800}}));
    // A full disk: the quote the screen draws cannot be saved with the deck.
    ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::quoteDeck()));
    engine().beginEmergencyExit();
    ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::emergencyExit);
    AppTextField *field = static_cast<ShieldWindow *>(delegate->overlayWindows()->primaryShield())
                              ->view()
                              ->emergencyExitScreen()
                              ->reasonField();
    ASSERT_TRUE(QTest::qWaitFor([&] { return countLog(QStringLiteral("could not save quote-deck.json, kept in memory")) == 1; },
                                2000))
        << logLines().join(u'\n').toStdString();
    const auto noticeShown = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(w) && w->isVisible())
                return true;
        return false;
    };
    QTest::qWait(50);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(QApplication::focusWidget(), field);

    // Typed into whatever has the keyboard, as the desktop delivers it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("the school called"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("the school called"));

    engine().cancelEmergencyExit();
    ASSERT_TRUE(engine().overlay().isNone());
    EXPECT_TRUE(QTest::qWaitFor(noticeShown, 2000));
}

TEST_F(AppDelegateTest, AKeyTheDesktopHoldsIsLoggedOnceAndTheTextsSaySo)
{
    make();
    hotKey->registered = false;
    hotKey->takenByDesktop = true;
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    setLanguage(AppLanguage::english);
    EXPECT_EQ(countLog(QStringLiteral("Ctrl+Alt+T is held by the desktop; the texts leave the key out")), 1);

    QMenu *menu = delegate->statusItem()->menu();
    emit menu->aboutToShow();
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    EXPECT_TRUE(items.contains(QStringLiteral("Write a thought"))) << items.join(u'|').toStdString();
    for (const QString &item : items)
        EXPECT_FALSE(item.contains(QStringLiteral("Ctrl+Alt+T"))) << item.toStdString();
    auto thoughtsHint = [&] {
        auto *main = delegate->mainWindow()->findChild<MainView *>();
        main->select(MainTab::thoughts);
        auto *thoughts = delegate->mainWindow()->findChild<ThoughtsView *>();
        return thoughts ? thoughts->hintLabel()->text() : QString();
    };
    EXPECT_EQ(thoughtsHint(), AppStrings::english().thoughtsHintKeyTaken);

    // A key the program holds keeps the texts that name it.
    delegate.reset();
    ASSERT_TRUE(launch());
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
    workspace->addApp(tool);
    const AppCatalog::Options options = AppCatalog::currentOptions();
    EXPECT_TRUE(options.running.contains(tool));
    EXPECT_EQ(options.selfPid, qint32(QCoreApplication::applicationPid()));
    delegate.reset();
    EXPECT_TRUE(AppCatalog::currentOptions().running.isEmpty()); // the workspace went with the program
}

TEST_F(AppDelegateTest, HotKeyWithNoSessionOpensThePanel)
{
    ASSERT_TRUE(launch());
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
    EXPECT_EQ(delegate->statusItem()->toolTip(),
              QString(QChar(0x200F)) + QChar(0x2068) + QStringLiteral("Quenlow") + QChar(0x2069) + QLatin1Char(' ') + persianWords);

    setLanguage(AppLanguage::english);
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral("Quenlow 25 min"));
    tickAt(1501);
    ASSERT_FALSE(engine().isActive());
    EXPECT_EQ(delegate->statusItem()->toolTip(), QStringLiteral("Quenlow"));
}

TEST_F(AppDelegateTest, LanguageChangeRenamesTheMenuAndReformatsTheStatusTitle)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 1500}}));
    const QString persianTitle = statusTitle();
    ASSERT_EQ(persianTitle, QStringLiteral(" ") + appLanguage::compactRemaining(AppLanguage::persian, 1500));
    QMenuBar *bar = delegate->mainWindow()->menuBar();
    ASSERT_EQ(texts(bar->actions()).mid(1),
              (QStringList{AppStrings::persian().menuEdit, AppStrings::persian().menuWindow}));

    setLanguage(AppLanguage::english);
    EXPECT_EQ(statusTitle(), QStringLiteral(" 25 min"));
    bar = delegate->mainWindow()->menuBar();
    const QList<QAction *> top = bar->actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(texts(top).mid(1), (QStringList{QStringLiteral("Edit"), QStringLiteral("Window")}));
    EXPECT_EQ(texts(top[0]->menu()->actions()), QStringList{QStringLiteral("Quit Quenlow")});
    EXPECT_EQ(texts(top[1]->menu()->actions()),
              (QStringList{QStringLiteral("Undo"), QStringLiteral("Cut"), QStringLiteral("Copy"),
                           QStringLiteral("Paste"), QStringLiteral("Select All")}));
    EXPECT_EQ(texts(top[2]->menu()->actions()), QStringList{QStringLiteral("Close")});
    EXPECT_EQ(delegate->mainWindow()->windowTitle(), QStringLiteral("Quenlow"));

    setLanguage(AppLanguage::german);
    EXPECT_EQ(statusTitle(), QStringLiteral(" 25 Min."));
    EXPECT_EQ(texts(delegate->mainWindow()->menuBar()->actions()).mid(1),
              (QStringList{AppStrings::german().menuEdit, AppStrings::german().menuWindow}));
}

TEST_F(AppDelegateTest, EditItemsAreEnabledOnlyForATextWidgetInFocus)
{
    ASSERT_TRUE(launch());
    QMenu *edit = delegate->mainWindow()->menuBar()->actions()[1]->menu();
    const auto enabled = [&] {
        emit edit->aboutToShow();
        QList<bool> states;
        for (QAction *a : edit->actions())
            states.append(a->isEnabled());
        return states;
    };
    if (QApplication::focusWidget())
        QApplication::focusWidget()->clearFocus();
    EXPECT_EQ(enabled(), QList<bool>(5, false));

    auto *field = new QLineEdit(delegate->mainWindow());
    field->show();
    delegate->mainWindow()->activateWindow();
    field->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 2000));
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
        QPointer<QMenuBar> before = delegate->mainWindow()->menuBar();
        AppSettings s = delegate->data()->settings();
        s.colorTheme = c.theme;
        delegate->data()->setSettings(s);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 128, c.dark);
        EXPECT_NE(delegate->mainWindow()->menuBar(), before.data());
    }
}

// Pixels of `picture` laid over `ground` that stand out at least 3:1 from it.
int pixelsStandingOut(const QImage &picture, const QColor &ground)
{
    int n = 0;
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
    QList<QColor> panels;
    for (int grey = 0; grey <= 255; grey += 5)
        panels.append(QColor(grey, grey, grey));
    for (ColorTheme theme : colorTheme::allCases()) {
        panels.append(Theme::colors(theme).accent);
        panels.append(Theme::colors(theme).base);
    }
    panels.append({QColor(0x34, 0x65, 0xa4), QColor(0x2e, 0x34, 0x36), QColor(0x80, 0x40, 0x00)});

    for (const platform::StatusItem::Kind kind : {platform::StatusItem::Kind::strip, platform::StatusItem::Kind::tray}) {
        const bool tray = kind == platform::StatusItem::Kind::tray;
        statusKind = kind;
        ASSERT_TRUE(launch());
        for (int turn = 0; turn < 20 && !delegate->statusItem(); ++turn)
            QApplication::processEvents();
        ASSERT_NE(delegate->statusItem(), nullptr);
        // Launched in dusk, then every theme in turn.
        for (ColorTheme theme : {ColorTheme::dawn, ColorTheme::aurora, ColorTheme::dusk}) {
            SCOPED_TRACE(std::string(tray ? "tray " : "strip ") + colorTheme::rawValue(theme).toStdString());
            AppSettings s = delegate->data()->settings();
            s.colorTheme = theme;
            delegate->data()->setSettings(s);
            QApplication::processEvents();
            if (tray) {
                const QImage icon = delegate->statusItem()->icon().pixmap(22, 22).toImage();
                for (const QColor &panel : panels)
                    EXPECT_GE(pixelsStandingOut(icon, panel), kSeen) << "on a panel of " << panel.name().toStdString();
                // For a look: the icon on a black, a mid grey and a white panel.
                if (!screenshots::directory().isEmpty()) {
                    QImage look(3 * 30, 30, QImage::Format_RGB32);
                    QPainter p(&look);
                    for (int i = 0; i < 3; ++i) {
                        p.fillRect(i * 30, 0, 30, 30, QColor::fromHsl(0, 0, i * 127));
                        p.drawImage(i * 30 + 4, 4, icon);
                    }
                    p.end();
                    screenshots::keep(look, QDir(screenshots::directory())
                                                .filePath(QStringLiteral("shell-tray-mark-%1.png").arg(colorTheme::rawValue(theme))));
                }
            } else {
                QWidget *strip = delegate->statusItem()->strip();
                ASSERT_NE(strip, nullptr);
                const QImage shown = strip->grab().toImage();
                const QColor ground = shown.pixelColor(1, 1);
                EXPECT_GE(pixelsStandingOut(delegate->statusItem()->icon().pixmap(18, 18).toImage(), ground), kSeen)
                    << "on the strip's " << ground.name().toStdString();
                screenshots::save(strip, QStringLiteral("shell-status-strip-mark-") + colorTheme::rawValue(theme));
            }
        }
        delegate.reset();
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
    EXPECT_EQ(keys, (QStringList{"Ctrl+Q", "Ctrl+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+A", "Ctrl+W"}));

    // Quit during a session: refused, the window comes back, the session goes on.
    engine().begin(makeSession({Segment{SegmentKind::work, 600}}));
    ASSERT_FALSE(delegate->mainWindow()->isVisible());
    delegate->mainWindow()->menuBar()->actions()[0]->menu()->actions()[0]->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(delegate->mainWindow()->isVisible());
    EXPECT_TRUE(engine().isActive());
}

// ---------------------------------------------------------------- looks

TEST_F(AppDelegateTest, ScreenshotsInEveryLanguage)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 60}, Segment{SegmentKind::lockedBreak, 1500}}));
    tickAt(61);
    ASSERT_TRUE(delegate->overlayWindows()->isShowing());
    for (const AppLanguage language : appLanguage::allCases()) {
        setLanguage(language);
        const QString lang = appLanguage::rawValue(language);
        QApplication::processEvents();
        screenshots::save(delegate->statusItem()->strip(), QStringLiteral("shell-status-strip-") + lang);
        delegate->showMainWindow();
        screenshots::save(delegate->mainWindow(), QStringLiteral("shell-main-window-") + lang);
        screenshots::save(delegate->overlayWindows()->windows().first(), QStringLiteral("shell-shield-locked-") + lang);
    }
    EXPECT_FALSE(delegate->statusItem()->title().isEmpty());
}

} // namespace
