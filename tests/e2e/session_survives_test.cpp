// The real program under a real window manager: a saved session is resumed and enforced,
// survives kill -9 through its guard, and ends cleanly when its plan is over.
#include "core/active_session.h"
#include "core/app_settings.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/segment.h"
#include "core/session_record.h"
#include "core/system_clock.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"
#include "tests/platform/x11_client.h"
#include "tests/platform/x11_probe.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using namespace e2e;

class EndToEnd : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        QDir().mkpath(dataDir);
        // Keep the desktop plain so windows are easy to count.
        AppSettings settings;
        settings.showQuoteBackdrop = false;
        settings.showFloatingTimer = false;
        JSONStore(dataDir).save(settings, dataFile::settings());
    }
};

TEST_F(EndToEnd, SessionIsEnforcedSurvivesAKillAndEndsOnce)
{
    Probe probe;
    X11Client blocked({"--class", "Chatter", "--gtk-id", "org.example.Chatter"});
    X11Client allowed({"--class", "Writer", "--gtk-id", "org.example.Writer"});
    ASSERT_TRUE(blocked.isReady() && allowed.isReady());
    const xcb_window_t chat = blocked.windows().first();

    // A running session saved by an earlier process: 25 s of work left.
    const Instant now = SystemClock::instance().now();
    ActiveSession session(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"), now,
                          {Segment{SegmentKind::work, 25}}, {QStringLiteral("org.example.Writer")}, {});
    ASSERT_TRUE(JSONStore(dataDir).save(session, dataFile::activeSession()));

    // 1. It starts, resumes the session and hides what is not allowed.
    const qint64 first = launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath); }, 10000)) << log().toStdString();
    EXPECT_TRUE(eventually([&] { return probe.wmState(chat) == 3; }, 8000)) << log().toStdString();
    EXPECT_EQ(probe.wmState(allowed.windows().first()), 1u);
    EXPECT_TRUE(QFile::exists(agentPath));

    // Brought back by the user, it is hidden again.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(chat)});
    EXPECT_TRUE(eventually([&] { return probe.wmState(chat) == 3; }, 8000));

    // 2. kill -9: the guard brings the program back with "--watchdog", without a window.
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return programPid(true) != 0 && lockIsHeld(lockPath); }, 8000)) << log().toStdString();
    QTest::qWait(1500);
    const qint64 second = programPid(true);
    ASSERT_NE(second, 0);
    EXPECT_EQ(probe.largeWindowsOf(second, 900, 700), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("resumed")) || log().contains(QStringLiteral("resume")))
        << log().toStdString();

    // 3. The plan ends: recorded once, everything undone, the guard gone.
    const QString historyPath = dataDir + QStringLiteral("/history.json");
    ASSERT_TRUE(eventually([&] { return QFile::exists(historyPath); }, 30000)) << log().toStdString();
    const auto history = JSONStore(dataDir).load<QList<SessionRecord>>(dataFile::history());
    ASSERT_TRUE(history.has_value());
    ASSERT_EQ(history->size(), 1);
    EXPECT_EQ(history->first().id, session.id);
    EXPECT_EQ(history->first().outcome, SessionOutcome::completed);
    EXPECT_TRUE(eventually([&] { return probe.wmState(chat) == 1; }, 5000));
    EXPECT_TRUE(eventually([&] { return !QFile::exists(dataDir + QStringLiteral("/active-session.json")); }, 5000));
    // The session's end removes the login agent a moment after it removes the saved session.
    EXPECT_TRUE(eventually([&] { return !QFile::exists(agentPath); }, 5000));
    EXPECT_TRUE(eventually([&] { return processesWith({QStringLiteral("--lock"), lockPath}).isEmpty(); }, 8000));

    // The summary keeps the relaunched copy alive; a terminate request ends it.
    EXPECT_TRUE(processAlive(second)) << log().toStdString();
    ::kill(pid_t(second), SIGTERM);
    EXPECT_TRUE(eventually([&] { return !processAlive(second); }, 5000));
    EXPECT_FALSE(lockIsHeld(lockPath));
}

// A logout sends SIGTERM and kills what is still running a little later: the program asks
// nobody, logs what it could not save and ends within moments.
TEST_F(EndToEnd, TerminateSignalWithAThoughtThatCannotBeSavedEndsWithinSecondsAndLogsIt)
{
    const qint64 pid = launch();
    ASSERT_TRUE(waitFor(named(QStringLiteral("statusStrip")), 10000)) << context();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath); }, 5000));
    // A folder in the file's place refuses every save of it, as a full disk would.
    ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::thoughts()));

    const Match panel = named(QStringLiteral("quickThoughtView"));
    ASSERT_TRUE(eventually(
        [&] {
            key(QStringLiteral("ctrl+alt+t"));
            return waitFor(panel, 1500).has_value();
        },
        8000))
        << context();
    type(QStringLiteral("Call the dentist"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(eventually([&] { return log().contains(QStringLiteral("could not save thoughts.json")); }, 5000))
        << context();

    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(eventually([&] { return !processAlive(pid); }, 5000)) << context();
    EXPECT_TRUE(log().contains(QStringLiteral("quit on signal 15, not saved: thoughts.json"))) << log().toStdString();
    EXPECT_FALSE(lockIsHeld(lockPath));
}

// Every file of the data folder with its content, for comparing before and after.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(path, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                               + QByteArray::number(QFileInfo(path).lastModified().toMSecsSinceEpoch()));
    }
    return files;
}

TEST_F(EndToEnd, SecondCopyQuitsAtOnceAndChangesNothing)
{
    const qint64 first = launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath); }, 10000));
    QTest::qWait(500);
    const auto before = snapshot(home.path());

    QProcess second;
    second.setProgram(kProgram);
    second.setProcessEnvironment(environment());
    second.start();
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(snapshot(home.path()), before);
    EXPECT_TRUE(processAlive(first));

    ::kill(pid_t(first), SIGTERM);
    EXPECT_TRUE(eventually([&] { return !processAlive(first); }, 5000));
}

} // namespace
