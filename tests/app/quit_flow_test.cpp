// The way out of the program: the quitting rule, the question about files not saved, and
// the quick end on a termination signal.
#include "core/segment.h"
#include "tests/app/app_delegate_fixture.h"

namespace {

using namespace delegatetest;

// ---------------------------------------------------------------- quitting rule

TEST_F(AppDelegateTest, QuitBeforeLaunchAndWithoutASessionIsGranted)
{
    // No session exists at either question, so both are granted: the first comes before
    // applicationDidFinishLaunching has run, the second after it.
    make();
    EXPECT_TRUE(delegate->applicationShouldTerminate());
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_TRUE(delegate->applicationShouldTerminate());
}

TEST_F(AppDelegateTest, QuitDuringASessionIsRefusedAndBringsTheOneMainWindowForward)
{
    // The session is saved before the launch, so the launch finds it and carries it on. With
    // --watchdog no main window is built, as the null check below confirms, so the refused quit
    // has to create the window itself.
    saveSession(makeSession({Segment{SegmentKind::work, 1800}}));
    ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
    ASSERT_EQ(delegate->mainWindow(), nullptr);

    EXPECT_FALSE(delegate->applicationShouldTerminate());
    QMainWindow *window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    // Closing hides the window without destroying it: the same pointer is used again below, and
    // the second refusal must show that window rather than build another.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(delegate->applicationShouldTerminate());
    EXPECT_EQ(delegate->mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    // Two refused quits and a closed window must leave the session running.
    EXPECT_TRUE(engine().isActive());
}

TEST_F(AppDelegateTest, QuitDuringASessionIsGrantedOnceThePowerOffNoticeCame)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 1800}}));
    // This refusal is the baseline. Nothing after it ends the session, so the grant further down
    // can come only from the power-off notice.
    ASSERT_FALSE(delegate->applicationShouldTerminate());

    workspace->simulatePowerOff();
    EXPECT_FALSE(delegate->isSystemShuttingDown()); // delivered later, never inside the call
    // The flag changes here, when the waiting notice is handed over, and not in simulatePowerOff.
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
    // One past the segment's length of 60, so the session ends by running out, and the overlay
    // turns to its finished state instead of vanishing.
    tickAt(61);
    ASSERT_FALSE(engine().isActive());
    ASSERT_EQ(engine().overlay().kind, OverlayState::Kind::finished);
    EXPECT_TRUE(delegate->applicationShouldTerminate());
}

TEST_F(AppDelegateTest, QuitSavesWhatWaitsOnceMoreAndAsksWhenItStillCannot)
{
    // Each row sets whether the file can be written by the time of the quit and what the user
    // would answer, then gives the expected result of requestQuit and the texts the log must end
    // with.
    const struct {
        const char *name;
        bool roomAtQuit;
        // True means quit anyway. In the first row the answer is not used, since no question may
        // be asked there.
        bool answer;
        bool quits;
        QStringList logEnd;
    } cases[] = {
        {"the file can be saved again", true, false, true, {"saved thoughts.json again"}},
        {"still not, kept running",
         false,
         false,
         false,
         {"asked at quit, still not saved: thoughts.json", "kept running to save them"}},
        {"still not, quit anyway",
         false,
         true,
         true,
         {"asked at quit, still not saved: thoughts.json", "quit without saving thoughts.json"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The delegate of the previous row goes before its folder is wiped, so that whatever it
        // writes while closing is wiped too and the next row starts with an empty folder.
        delegate.reset();
        QDir(dataDir).removeRecursively();
        QStringList asked;
        AppEnvironment env = environment();
        // The hook takes the place of the real question. It keeps the text shown, so the list
        // later proves both the wording and how often the question came.
        env.askQuitAnyway = [&](const QString &text) {
            asked << text;
            return c.answer;
        };
        delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(env));
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
        // A folder in the file's place refuses the save, as a full disk would, while the
        // log can still be written.
        ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::thoughts()));
        // With the folder already standing under the file's name, the thought cannot reach the
        // disk and is held as unsaved.
        delegate->data()->addThought(QStringLiteral("parked where it cannot be saved"));
        ASSERT_TRUE(delegate->data()->hasUnsaved());
        if (c.roomAtQuit) {
            // The name is free again, but nothing retries the save yet; that is left to
            // requestQuit.
            ASSERT_TRUE(QDir(dataDir).rmdir(dataFile::thoughts()));
        }

        // requestQuit first tries the waiting save again and asks only if that fails. With room it
        // returns true unasked; without room the user's answer becomes its result.
        EXPECT_EQ(delegate->requestQuit(), c.quits);
        const QString folder = noticePath(dataDir);
        // Comparing whole lists also checks the count: no question with room, exactly one without.
        // The file name is expected between U+2068 and U+2069, the marks that isolate its
        // direction from the Persian text around it.
        EXPECT_EQ(asked, c.roomAtQuit ? QStringList()
                                      : QStringList{AppStrings::persian().unsavedAtQuit(
                                          {QChar(0x2068) + dataFile::thoughts() + QChar(0x2069)}, folder)});
        // Quitting anyway does not clear the unsaved state: without room the thought still counts
        // as unsaved, whatever the answer was.
        EXPECT_EQ(delegate->data()->hasUnsaved(), !c.roomAtQuit);
        if (c.roomAtQuit) {
            QFile thoughts(QDir(dataDir).filePath(dataFile::thoughts()));
            ASSERT_TRUE(thoughts.open(QIODevice::ReadOnly));
            EXPECT_TRUE(thoughts.readAll().contains("parked where it cannot be saved"));
        }
        QFile log(QDir(dataDir).filePath(dataFile::eventsLog()));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Keeps the index below from going negative, since the loop counts back from the end of
        // the log.
        ASSERT_GE(lines.size(), c.logEnd.size());
        // Compares the tail of the log. With two expected texts and ten lines, these are lines[8]
        // and lines[9]. Only the end of each line is matched, so what stands before the text is
        // left open.
        for (qsizetype i = 0; i < c.logEnd.size(); ++i)
            EXPECT_TRUE(lines[lines.size() - c.logEnd.size() + i].endsWith(c.logEnd[i]))
                << lines.join(u'\n').toStdString();
        // Clears the blocking folder where it is still there. In the row with room a file has the
        // name by now, and rmdir does not remove files.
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
        // The files the question should name; an empty list means that no question may come at
        // all.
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
            // Takes lostFiles, not unsavedFiles: the history stays in the second while its
            // sessions are kept elsewhere, and the question must be about the first.
            asked << delegate->data()->lostFiles();
            return true;
        };
        delegate = std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")}, std::move(env));
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
        // The history is read before a folder takes its name, so that what fails later is the save
        // and not this first read.
        delegate->data()->history();
        // Folders in the files' places refuse their saves, as a full disk would.
        ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::history()));
        const ActiveSession session = makeSession({Segment{SegmentKind::work, 60}});
        if (!c.roomForTheRecord) {
            // The room's name comes from the session's id, so the session has to be made first and
            // the name blocked before the engine begins it.
            ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::endedSessionRoom(session.id)));
        }
        engine().begin(session);
        // The segment of 60 is over at 61. The session's end should add it to the history, whose
        // save fails, as the check on unsavedFiles shows.
        tickAt(61);
        ASSERT_FALSE(engine().isActive());
        ASSERT_TRUE(delegate->data()->unsavedFiles().contains(dataFile::history()));
        if (c.thoughtUnsaved) {
            ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::thoughts()));
            delegate->data()->addThought(QStringLiteral("parked where it cannot be saved"));
        }

        // Granted in all three rows: either there is no question, or the hook answers yes.
        EXPECT_TRUE(delegate->requestQuit());
        EXPECT_EQ(asked, c.asked.isEmpty() ? QList<QStringList>() : QList<QStringList>{c.asked});
        // The delegate is destroyed before the log is read, so that lines written while it closes
        // are among those checked.
        delegate.reset();
        const QStringList lines = logLines();
        // No row lists the history among the lost files, so this is true throughout: the log must
        // say its sessions are kept, and none of the lines about loss may name it.
        const bool historyKept = !c.asked.contains(dataFile::history());
        EXPECT_EQ(
            lines.contains(QStringLiteral("history.json not saved; the sessions it lacks are kept for the next start")),
            historyKept)
            << lines.join(u'\n').toStdString();
        // These lines need not be present in every row; the loop checks the ones that are.
        for (const QString &line : lines)
            if (line.startsWith(QStringLiteral("closed with unsaved files"))
                || line.startsWith(QStringLiteral("asked at quit"))
                || line.startsWith(QStringLiteral("quit without saving"))) {
                EXPECT_EQ(line.contains(dataFile::history()), !historyKept) << line.toStdString();
            }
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
    // Both names are blocked from the start, but the profiles count as unsaved only once a change
    // to them fails to be saved, which happens in the second round.
    ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::profiles()));
    delegate->data()->addThought(QStringLiteral("parked where it cannot be saved"));
    struct Joining {
        const char16_t *twoJoiner;
        const char16_t *oneVerb;
        const char16_t *manyVerb;
    };
    // Fragments of the expected sentence: the joiner runs from the closing quote of one name to
    // the opening quote of the next, and the verb differs for one file and for several. English
    // uses the same words for both.
    const auto joining = [](AppLanguage language) {
        switch (language) {
        case AppLanguage::persian: return Joining{u"» و «", u"ذخیره نمی\u200cشود:", u"ذخیره نمی\u200cشوند:"};
        case AppLanguage::german: return Joining{u"“ und „", u"“ kann in", u"“ können in"};
        default: return Joining{u"” and “", u"” still cannot", u"” still cannot"};
        }
    };
    // The rounds build on each other: thoughts, then profiles as well, then settings as well. What
    // is unsaved in one round stays so in the next, so the order of the numbers matters.
    for (const int files : {1, 2, 3}) {
        if (files == 2)
            delegate->data()->setProfiles({Profile(QStringLiteral("Writing"), SessionMode::pomodoro)});
        if (files == 3) {
            // Switching languages in the earlier rounds can have written a real settings file, and
            // mkdir fails where a file has the name, so the file goes first.
            QFile::remove(QDir(dataDir).filePath(dataFile::settings()));
            ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::settings()));
            // Whatever language the last round ended on, at least one of these two calls changes
            // it, so there is a settings change whose save fails.
            setLanguage(AppLanguage::english);
            setLanguage(AppLanguage::persian);
        }
        const QStringList unsaved = delegate->data()->unsavedFiles();
        ASSERT_EQ(unsaved.size(), files);
        for (const AppLanguage language : appLanguage::allCases()) {
            setLanguage(language);
            SCOPED_TRACE(appLanguage::rawValue(language).toStdString() + " x " + std::to_string(files));
            QString shown;
            // requestQuit does not return while the message box is open, so the box has to be read
            // and dismissed from a timer running in the box's own event loop.
            QTimer look;
            look.setInterval(20);
            QObject::connect(&look, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                // Skips ticks before the box is visible, and ticks after its text has been taken,
                // so the box is captured once.
                if (!box || !box->isVisible() || !shown.isEmpty())
                    return;
                shown = box->text();
                screenshots::settle();
                screenshots::save(box, QStringLiteral("quit-question-%1-files-").arg(files)
                                           + appLanguage::rawValue(language));
                // Rejecting means not quitting: requestQuit returns false and the delegate lives
                // on for the next language.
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
            // With three files the joiner stands between the last two names, so it is expected for
            // two and three but not for one.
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
            // Wide enough that the sentence does not wrap; positions can be compared only within
            // one line.
            line.setLineWidth(100000);
            layout.endLayout();
            // The largest value lets the first name pass; after that each name has to lie further
            // left than the last.
            qreal previous = std::numeric_limits<qreal>::max();
            for (const QString &file : unsaved) {
                // One past the name's start puts the cursor between the t and the h of
                // thoughts.json, inside the name and not on its border, where text of two
                // directions meets.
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
            // The signal is raised while requestQuit is still waiting for its answer. The wait
            // runs the event loop, so the signal is dealt with before the question returns.
            if (c.signalDuringQuestion) {
                ::raise(c.signalNumber);
                EXPECT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 2000));
            }
            // The answer is to keep running, yet requestQuit is expected to return true when the
            // signal came during the question: the signal outweighs the answer.
            return false;
        };
        // Counts the request to end the loop instead of ending it, which gives the test something
        // to wait for and lets it go on.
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
            // The session must be over here, since a quit during one is refused and the question
            // would not come.
            ASSERT_FALSE(engine().isActive());
            EXPECT_TRUE(delegate->requestQuit());
            EXPECT_EQ(asked, 1);
        } else {
            if (c.blockerGoneFirst) {
                ASSERT_TRUE(QDir(dataDir).rmdir(dataFile::thoughts()));
            }
            ::raise(c.signalNumber);
            // The signal takes effect through the event loop, so the test runs it until the end is
            // requested, for two seconds at most.
            EXPECT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 2000));
            EXPECT_EQ(asked, 0);
        }
        EXPECT_TRUE(delegate->isSystemShuttingDown());
        // With the folder gone in time the save at the signal succeeds, so the line about a lost
        // file must be missing; otherwise it must appear exactly once.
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
        // Nothing should happen now, so there is no condition to wait for. A short fixed run of
        // the event loop gives the second signal its chance before the counts are compared again.
        QTest::qWait(50);
        EXPECT_EQ(countLog(QStringLiteral("quit on signal %1, not saved: thoughts.json").arg(c.signalNumber)),
                  notSaved);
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
        // The shield window may not be there as soon as the screen is asked for, so the test waits
        // until it exists; the cast below needs a window that is not null.
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->overlayWindows()->primaryShield() != nullptr; }, 2000));
        AppTextField *field = static_cast<ShieldWindow *>(delegate->overlayWindows()->primaryShield())
                                  ->view()
                                  ->emergencyExitScreen()
                                  ->reasonField();
        field->setText(c.typed);

        ::raise(SIGTERM);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 2000));
        const QStringList lines = logLines();
        // Spaces alone count as nothing typed, so only the first row expects the line, and exactly
        // once.
        EXPECT_EQ(
            countLog(QStringLiteral("quit on signal %1, lost the reason typed on the end-session screen").arg(SIGTERM)),
            c.logged ? 1 : 0)
            << lines.join(u'\n').toStdString();
        // Blank input is left out because every line contains the empty string, and runs of spaces
        // would say nothing about the user's words.
        if (!c.typed.trimmed().isEmpty()) {
            for (const QString &line : lines)
                EXPECT_FALSE(line.contains(c.typed)) << line.toStdString();
        }
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
}

} // namespace
