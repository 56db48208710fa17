// What the user is told of the data files: a folder that cannot be used, files unreadable
// or unsaved, a session set aside, and when each notice comes.
#include "core/segment.h"
#include "tests/app/app_delegate_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

using namespace delegatetest;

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
    damaged.write(
        R"([{"text":1},{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","text":"kept","createdAt":1,"done":false}])");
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
    EXPECT_EQ(notices,
              QStringList{s.recordsUnreadable(QChar(0x2068) + dataFile::thoughts() + QChar(0x2069), noticePath(copy))});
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
    EXPECT_EQ(notices,
              QStringList{s.fileNotSaved(QChar(0x2068) + dataFile::thoughts() + QChar(0x2069), noticePath(dataDir))});
    EXPECT_EQ(delegate->data()->thoughts().size(), 3);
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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return countLog(QStringLiteral("could not save quote-deck.json, kept in memory")) == 1; }, 2000))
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

} // namespace
