#include "core/desktop_entry.h"
#include "platform/linux/file_instance_lock.h"
#include "platform/linux/xdg_watchdog_agent.h"
#include "tests/support/file_size_limit.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

const QString binDir = QStringLiteral(SORVANEL_TEST_BIN_DIR);

struct ProgramRun {
    qint64 pid = 0;
    QStringList arguments;
};

QList<ProgramRun> readRecord(const QString &path)
{
    QFile f(path);
    QList<ProgramRun> runs;
    if (!f.open(QIODevice::ReadOnly))
        return runs;
    // Arguments may hold line breaks; runs end with the record separator.
    for (const QByteArray &line : f.readAll().split('\x1e')) {
        if (line.isEmpty())
            continue;
        QList<QByteArray> parts = line.split('\0');
        parts.removeLast(); // after the last NUL
        ProgramRun run;
        run.pid = parts.takeFirst().toLongLong();
        for (const QByteArray &p : parts)
            run.arguments.append(QString::fromUtf8(p));
        runs.append(run);
    }
    return runs;
}

// SIGKILL to one process; never to 0 or -1, which would reach whole process groups.
bool killProcess(qint64 pid)
{
    return pid > 1 && ::kill(pid_t(pid), SIGKILL) == 0;
}

// Running and not a zombie waiting to be reaped.
bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close > 0 && s.mid(close + 2, 1) != "Z";
}

// The processes this test process is the parent of, zombies left out.
QList<qint64> childProcesses()
{
    QList<qint64> out;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        // After the name in parentheses: the state, then the parent.
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] != "Z" && fields[1] == self)
            out.append(pid);
    }
    return out;
}

// How many reads a process has made: the guard reads its agent file on every look.
qint64 readCalls(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A display number that no server answers on, private to this test process.
QString unusedDisplay()
{
    for (qint64 n = 1000 + QCoreApplication::applicationPid() % 20000;; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

// Orphans of the processes a test starts (the guard's programs, a detached guard) come to
// the test instead of to init, so that at its end every one of them is ended by its id.
class EndsItsProcesses : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override
    {
        for (int round = 0; round < 10; ++round) {
            const QList<qint64> children = childProcesses();
            if (children.isEmpty())
                return;
            for (qint64 pid : children)
                killProcess(pid);
            // Whether they ended is asked again at the top of the next round.
            static_cast<void>(
                QTest::qWaitFor([&] { return std::none_of(children.begin(), children.end(), processAlive); }, 5000));
        }
        ADD_FAILURE() << "processes started by the test would not end";
    }
};

// What may stand in the lock's place: anything but a regular file goes aside (the link
// itself, never what it points at) and a real lock file is made; a read-only lock file
// serves as it is.
enum class Odd { link, danglingLink, folder, readOnlyFile };

void putInPlace(Odd odd, const QString &path, const QString &elsewhere)
{
    switch (odd) {
    case Odd::link: {
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("theirs");
        target.close();
        ASSERT_TRUE(QFile::link(elsewhere, path));
        break;
    }
    case Odd::danglingLink: ASSERT_TRUE(QFile::link(elsewhere, path)); break;
    case Odd::folder: ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside"))); break;
    case Odd::readOnlyFile: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner));
        break;
    }
    }
}

class WatchdogTest : public EndsItsProcesses {
protected:
    void SetUp() override
    {
        EndsItsProcesses::SetUp();
        ASSERT_TRUE(tmp_.isValid());
        // A program folder whose name no shell quoting would survive.
        programDir_ = tmp_.filePath(QStringLiteral("it's a \"$(touch pwned)\" dir\nwith `lines`"));
        ASSERT_TRUE(QDir().mkpath(programDir_));
        programPath_ = programDir_ + QStringLiteral("/sorvanel");
        ASSERT_TRUE(QFile::copy(binDir + QStringLiteral("/standin_program"), programPath_));
        lockPath_ = tmp_.filePath(QStringLiteral("data/instance.lock"));
        ASSERT_TRUE(QDir().mkpath(tmp_.filePath(QStringLiteral("data"))));
        recordPath_ = tmp_.filePath(QStringLiteral("record"));
        qputenv("STANDIN_LOCK", lockPath_.toUtf8());
        qputenv("STANDIN_RECORD", recordPath_.toUtf8());
    }

    void TearDown() override
    {
        // Retire any guard, then end every stand-in this test started.
        QFile::remove(agentConfig().autostartDir + QStringLiteral("/sorvanel-watchdog.desktop"));
        for (qint64 guard : guards_)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(guard); }, 5000));
        EndsItsProcesses::TearDown();
        qunsetenv("STANDIN_LOCK");
        qunsetenv("STANDIN_RECORD");
    }

    platform::XdgWatchdogAgent::Config agentConfig() const
    {
        platform::XdgWatchdogAgent::Config c;
        c.programPath = programPath_;
        c.guardPath = binDir + QStringLiteral("/sorvanel-guard");
        c.lockPath = lockPath_;
        c.autostartDir = tmp_.filePath(QStringLiteral("config/autostart"));
        return c;
    }

    // Starts the stand-in the way a user would and waits until it holds the lock.
    qint64 startProgram()
    {
        const int before = int(readRecord(recordPath_).size());
        qint64 pid = 0;
        QProcess p;
        p.setProgram(programPath_);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        if (!p.startDetached(&pid))
            return 0;
        if (!QTest::qWaitFor([&] { return readRecord(recordPath_).size() > before; }, 5000))
            return 0;
        return pid;
    }

    QTemporaryDir tmp_;
    QString programDir_;
    QString programPath_;
    QString lockPath_;
    QString recordPath_;
    QList<qint64> guards_;
};

TEST_F(WatchdogTest, AutostartEntryCarriesTheCommandAndAToken)
{
    platform::XdgWatchdogAgent agent(agentConfig());
    const QStringList extra{QStringLiteral("it's"), QStringLiteral("a b"), QStringLiteral("$(touch pwned2)"),
                            QStringLiteral("100%"), QStringLiteral("line\nbreak")};
    agent.install(extra);
    guards_.append(agent.guardProcessID());

    QFile f(agent.agentFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const auto entry = desktopEntry::parse(text, QStringLiteral("sorvanel-watchdog"), f.fileName());
    ASSERT_TRUE(entry);
    const QStringList expected = QStringList{programPath_, QStringLiteral("--watchdog")} + extra;
    EXPECT_EQ(desktopEntry::execArguments(entry->exec), expected);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\nX-Sorvanel-Token=[0-9a-f-]{36}\n"))));
    // Every line of the file is one key: the newline in the path did not break it.
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(u'[') || line.contains(u'=')) << line.toStdString();

    // A second install replaces the token.
    agent.install({});
    guards_.append(agent.guardProcessID());
    QFile g(agent.agentFilePath());
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_NE(QString::fromUtf8(g.readAll()), text);
}

TEST_F(WatchdogTest, AgentFileTheDiskRefusesLeavesTheOldOneWhole)
{
    ASSERT_GT(startProgram(), 0);
    platform::XdgWatchdogAgent agent(agentConfig());
    agent.install({});
    guards_.append(agent.guardProcessID());
    QFile f(agent.agentFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    {
        FileSizeLimit full(16);
        agent.install({QStringLiteral("--again")});
    }
    EXPECT_EQ(agent.guardProcessID(), 0) << "no guard for an entry that is not on disk";
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(QFileInfo(agent.agentFilePath()).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(WatchdogTest, NeedsAnAbsoluteExistingProgram)
{
    for (const QString &program : {QStringLiteral("sorvanel"), tmp_.filePath(QStringLiteral("missing"))}) {
        auto config = agentConfig();
        config.programPath = program;
        platform::XdgWatchdogAgent agent(config);
        agent.install({});
        EXPECT_FALSE(QFile::exists(agent.agentFilePath()));
        EXPECT_EQ(agent.guardProcessID(), 0);
        agent.remove(); // harmless when nothing is installed
    }
}

TEST_F(WatchdogTest, GuardRelaunchesAKilledProgramWithItsArgumentsUnchanged)
{
    const qint64 first = startProgram();
    ASSERT_GT(first, 0);
    platform::XdgWatchdogAgent agent(agentConfig());
    const QStringList extra{QStringLiteral("it's"), QStringLiteral("a b"), QStringLiteral("$(touch pwned2)"),
                            QStringLiteral("line\nbreak")};
    agent.install(extra);
    ASSERT_GT(agent.guardProcessID(), 0);
    guards_.append(agent.guardProcessID());

    // While the program runs, the guard leaves it alone.
    ASSERT_EQ(readRecord(recordPath_).size(), 1);

    ASSERT_TRUE(killProcess(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readRecord(recordPath_).size() >= 2; }, 3000))
        << "not relaunched within 3 s";
    const ProgramRun relaunched = readRecord(recordPath_).at(1);
    const QStringList expected = QStringList{QStringLiteral("--watchdog")} + extra;
    EXPECT_EQ(relaunched.arguments, expected);
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(QDir::root().filePath(QStringLiteral("pwned"))));
    EXPECT_TRUE(processAlive(relaunched.pid));
    EXPECT_TRUE(processAlive(agent.guardProcessID()));
}

// The guard is told where the program's log is and, in the user's words, what to say when
// the program keeps ending at its start.
TEST_F(WatchdogTest, TheGuardCarriesTheLogAndTheUsersNotice)
{
    ASSERT_GT(startProgram(), 0);
    auto config = agentConfig();
    config.logPath = tmp_.filePath(QStringLiteral("data/events.log"));
    platform::XdgWatchdogAgent agent(config);
    const QString notice = QStringLiteral("Quenlow بارها بسته شد; \"$(touch pwned3)\"");
    agent.setStartFailureNotice(notice);
    agent.install({});
    ASSERT_GT(agent.guardProcessID(), 0);
    guards_.append(agent.guardProcessID());
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(agent.guardProcessID()));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    QStringList arguments;
    for (const QByteArray &a : commandLine.readAll().split('\0'))
        arguments.append(QString::fromUtf8(a));
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    ASSERT_GT(end, 0);
    const QStringList options = arguments.mid(0, end);
    ASSERT_TRUE(options.contains(QStringLiteral("--log")));
    EXPECT_EQ(options.value(options.indexOf(QStringLiteral("--log")) + 1), config.logPath);
    ASSERT_TRUE(options.contains(QStringLiteral("--notice")));
    EXPECT_EQ(options.value(options.indexOf(QStringLiteral("--notice")) + 1), notice);
}

TEST_F(WatchdogTest, GuardRetiresWhenTheAgentGoes)
{
    const qint64 first = startProgram();
    ASSERT_GT(first, 0);
    platform::XdgWatchdogAgent agent(agentConfig());
    agent.install({});
    const qint64 guard = agent.guardProcessID();
    ASSERT_GT(guard, 0);
    guards_.append(guard);

    agent.remove();
    EXPECT_FALSE(QFile::exists(agent.agentFilePath()));
    // The program ending right after the session ended is not brought back.
    ASSERT_TRUE(killProcess(first));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(guard); }, 5000));
    EXPECT_EQ(readRecord(recordPath_).size(), 1);
}

TEST_F(WatchdogTest, EarlierGuardRetiresWhenReinstalled)
{
    ASSERT_GT(startProgram(), 0);
    platform::XdgWatchdogAgent agent(agentConfig());
    agent.install({});
    const qint64 firstGuard = agent.guardProcessID();
    agent.install({});
    const qint64 secondGuard = agent.guardProcessID();
    guards_ << firstGuard << secondGuard;
    ASSERT_GT(firstGuard, 0);
    ASSERT_NE(firstGuard, secondGuard);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(firstGuard); }, 5000));
    EXPECT_TRUE(processAlive(secondGuard));
}

// The guard started by hand, with a stand-in for the program; every test ends every process
// it started.
class GuardTest : public EndsItsProcesses {
protected:
    void SetUp() override
    {
        EndsItsProcesses::SetUp();
        ASSERT_TRUE(tmp_.isValid());
        QFile f(agentPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nX-Sorvanel-Token=t1\n");
    }

    QString agentPath() const { return tmp_.filePath(QStringLiteral("agent.desktop")); }
    QString lockPath() const { return tmp_.filePath(QStringLiteral("instance.lock")); }
    QString recordPath() const { return tmp_.filePath(QStringLiteral("record")); }
    QString startsPath() const { return tmp_.filePath(QStringLiteral("starts")); }

    // The stand-in's environment: its lock, its record, and the given ways to misbehave.
    QProcessEnvironment standInEnvironment(const QStringList &extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STANDIN_LOCK"), lockPath());
        env.insert(QStringLiteral("STANDIN_RECORD"), recordPath());
        env.insert(QStringLiteral("STANDIN_STARTS"), startsPath());
        for (const QString &entry : extra)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        return env;
    }

    // Starts the guard over the stand-in with these options before the "--".
    void startGuard(QProcess &guard, const QStringList &options, const QStringList &standIn = {})
    {
        guard.setProcessEnvironment(standInEnvironment(standIn));
        guard.start(binDir + QStringLiteral("/sorvanel-guard"),
                    QStringList{"--agent", agentPath(), "--token", "t1"} + options
                        + QStringList{"--", binDir + QStringLiteral("/standin_program")});
        ASSERT_TRUE(guard.waitForStarted(5000));
    }

    // The start times of every stand-in, in milliseconds.
    QList<qint64> starts() const
    {
        QFile f(startsPath());
        QList<qint64> out;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out.append(line.split(' ').value(1).toLongLong());
        return out;
    }

    // Waits until the guard has looked at its agent file `times` more times.
    bool waitForLooks(const QProcess &guard, int times)
    {
        const qint64 before = readCalls(guard.processId());
        return QTest::qWaitFor([&] { return readCalls(guard.processId()) >= before + 2 * times; }, 10000);
    }

    // Retires the guard the way the end of a session does.
    void retire(QProcess &guard)
    {
        QFile::remove(agentPath());
        EXPECT_TRUE(guard.waitForFinished(5000));
        EXPECT_EQ(guard.exitCode(), 0);
    }

    QTemporaryDir tmp_;
};

TEST_F(GuardTest, RetiresWithoutItsDisplay)
{
    QProcess guard;
    startGuard(guard, {"--lock", lockPath(), "--display", unusedDisplay()});
    EXPECT_TRUE(guard.waitForFinished(5000));
    EXPECT_EQ(guard.exitCode(), 0);
    EXPECT_TRUE(starts().isEmpty());
}

TEST_F(GuardTest, RetiresWhenItsDisplayGoesAway)
{
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return xvfb.canReadLine(); }, 10000));
    const QString display = u':' + QString::fromLatin1(xvfb.readLine()).trimmed();

    // The program is not running: the guard starts it, which shows it is watching.
    QProcess guard;
    startGuard(guard, {"--lock", lockPath(), "--display", display, "--interval-ms", "200"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return readRecord(recordPath()).size() == 1; }, 5000));
    EXPECT_EQ(guard.state(), QProcess::Running);

    xvfb.terminate();
    ASSERT_TRUE(xvfb.waitForFinished(5000));
    EXPECT_TRUE(guard.waitForFinished(5000));
    EXPECT_EQ(guard.exitCode(), 0);
}

// A program that ends as soon as it starts is started again at most once an interval.
TEST_F(GuardTest, AProgramThatEndsAtOnceIsStartedAtMostOnceAnInterval)
{
    constexpr int kInterval = 1000;
    QProcess guard;
    startGuard(guard, {"--lock", lockPath(), "--interval-ms", QString::number(kInterval)}, {"STANDIN_EXIT=1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts().size() >= 4; }, 15000)) << starts().size();
    retire(guard);
    const QList<qint64> at = starts();
    // Half an interval leaves room for a slow start on a busy machine; without the pacing
    // the starts come a fifth of a second apart or closer.
    for (qsizetype i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], kInterval / 2) << "start " << i;
}

// The desktop's notification service on a session bus of the test's own: it keeps what it
// was asked to show.
class NotificationService : public QDBusVirtualObject {
public:
    bool start(const QString &folder)
    {
        const QString address = QStringLiteral("unix:path=") + folder + QStringLiteral("/bus");
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--address=") + address});
        if (!QTest::qWaitFor([&] { return QFile::exists(folder + QStringLiteral("/bus")); }, 10000))
            return false;
        QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("guard-notifications"));
        address_ = address;
        return connection.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                                QDBusConnection::VirtualObjectRegisterOption::SubPath)
               && connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~NotificationService() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("guard-notifications"));
        bus_.kill();
        bus_.waitForFinished(5000);
    }
    QString address() const { return address_; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("Notify"))
            return false;
        shown.append(message.arguments().value(4).toString());
        connection.send(message.createReply(QVariantList{uint(1)}));
        return true;
    }
    // The tool that sends the notification reads the kinds of the arguments from here.
    QString introspect(const QString &) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.Notifications\"><method name=\"Notify\">"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
                              "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
                              "<arg type=\"u\" direction=\"out\"/></method></interface>");
    }

    QStringList shown;

private:
    QProcess bus_;
    QString address_;
};

// A program that ends at its start again and again is started again later and later, and the
// user is told once: in the program's log and as a desktop notification.
TEST_F(GuardTest, AProgramThatKeepsEndingAtItsStartIsHeldBackAndToldOnce)
{
    constexpr int kInterval = 200;
    constexpr int kFirstWait = 1500;
    NotificationService notifications;
    ASSERT_TRUE(notifications.start(tmp_.path()));
    const QString logPath = tmp_.filePath(QStringLiteral("events.log"));
    const QString notice = QStringLiteral("Quenlow keeps \"closing\" \\ at its start");
    QProcess guard;
    startGuard(guard,
               {"--lock", lockPath(), "--interval-ms", QString::number(kInterval), "--backoff-ms",
                QString::number(kFirstWait), "--log", logPath, "--notice", notice},
               {"STANDIN_EXIT=1", QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + notifications.address()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts().size() >= 6; }, 30000)) << starts().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications.shown.isEmpty(); }, 10000));
    retire(guard);

    // Three ends at the start are met at the guard's pace; then each start waits, each wait
    // twice the one before (a busy machine only makes the waits longer).
    const QList<qint64> at = starts();
    EXPECT_GE(at[4] - at[3], kFirstWait);
    EXPECT_GE(at[5] - at[4], 2 * kFirstWait);
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QRegularExpression(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ guard: the program ended at its start 4 times"))))
        << lines[0].toStdString();
    EXPECT_EQ(notifications.shown, QStringList{notice});
}

// A copy that is slow to take its lock is given time: no second copy is started meanwhile.
TEST_F(GuardTest, AProgramSlowToTakeItsLockIsStartedOnce)
{
    QProcess guard;
    startGuard(guard, {"--lock", lockPath(), "--interval-ms", "100"}, {"STANDIN_LOCK_DELAY_MS=1500"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return readRecord(recordPath()).size() == 1; }, 10000));
    EXPECT_EQ(starts().size(), 1);

    // Killed, it is brought back once, and again only once while it takes its time.
    ASSERT_TRUE(killProcess(readRecord(recordPath()).at(0).pid));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readRecord(recordPath()).size() == 2; }, 10000));
    EXPECT_EQ(starts().size(), 2);
    retire(guard);
}

// An agent file that is not a small regular file of its own retires the guard: it is never
// read through a link, never waited on, and never read beyond a small bound.
TEST(Guard, RetiresWhenItsAgentFileIsNoPlainSmallFile)
{
    enum class Agent { linkToEntry, fifo, linkToZeros, oversized };
    for (Agent kind : {Agent::linkToEntry, Agent::fifo, Agent::linkToZeros, Agent::oversized}) {
        SCOPED_TRACE(int(kind));
        QTemporaryDir tmp;
        const QString agent = tmp.filePath(QStringLiteral("agent.desktop"));
        const QString entry = tmp.filePath(QStringLiteral("entry.desktop"));
        QFile f(kind == Agent::oversized ? agent : entry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nX-Sorvanel-Token=t1\n");
        if (kind == Agent::oversized)
            f.write(QByteArray(1 << 20, '#'));
        f.close();
        if (kind == Agent::linkToEntry) {
            ASSERT_TRUE(QFile::link(entry, agent));
        }
        if (kind == Agent::linkToZeros) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), agent));
        }
        if (kind == Agent::fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(agent).constData(), 0600), 0);
        }

        QProcess guard;
        guard.start(binDir + QStringLiteral("/sorvanel-guard"),
                    {"--agent", agent, "--token", "t1", "--lock", tmp.filePath("lock"), "--interval-ms", "100", "--",
                     "/bin/true"});
        EXPECT_TRUE(guard.waitForFinished(5000));
        EXPECT_EQ(guard.exitCode(), 0);
        if (guard.state() != QProcess::NotRunning) {
            guard.kill();
            guard.waitForFinished(5000);
        }
    }
}

// The guard judges the lock as the program does: with something odd in the lock's place it
// leaves a running copy alone, and still brings back one that was killed.
class GuardWithOddLock : public GuardTest, public ::testing::WithParamInterface<Odd> {};

TEST_P(GuardWithOddLock, JudgesTheLockAsTheProgramDoes)
{
    putInPlace(GetParam(), lockPath(), tmp_.filePath(QStringLiteral("elsewhere")));
    QProcess program;
    program.setProcessEnvironment(standInEnvironment());
    program.start(binDir + QStringLiteral("/standin_program"), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return readRecord(recordPath()).size() == 1; }, 5000));
    QProcess guard;
    startGuard(guard, {"--lock", lockPath(), "--interval-ms", "100"});
    // Many of the guard's looks at the lock: the running copy is left alone.
    ASSERT_TRUE(waitForLooks(guard, 5));
    EXPECT_EQ(readRecord(recordPath()).size(), 1);
    EXPECT_EQ(program.state(), QProcess::Running);

    program.kill();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return readRecord(recordPath()).size() == 2; }, 3000));
    ASSERT_TRUE(waitForLooks(guard, 5));
    EXPECT_EQ(readRecord(recordPath()).size(), 2) << "one copy brought back, no more";
    EXPECT_EQ(starts().size(), 2);
    retire(guard);
}

std::string oddName(const ::testing::TestParamInfo<Odd> &info)
{
    static const char *const names[] = {"link", "danglingLink", "folder", "readOnlyFile"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(InTheLocksPlace, GuardWithOddLock,
                         ::testing::Values(Odd::link, Odd::danglingLink, Odd::folder, Odd::readOnlyFile), oddName);

TEST_F(GuardTest, NeverStartsACopyWhenItCannotJudgeTheLock)
{
    QProcess guard;
    startGuard(guard, {"--lock", tmp_.filePath(QStringLiteral("missing/instance.lock")), "--interval-ms", "100"});
    ASSERT_TRUE(guard.waitForFinished(5000));
    EXPECT_NE(guard.exitCode(), 0);
    EXPECT_TRUE(readRecord(recordPath()).isEmpty());
    EXPECT_TRUE(starts().isEmpty());
}

TEST_F(GuardTest, RefusesARelativeProgram)
{
    QProcess guard;
    guard.start(binDir + QStringLiteral("/sorvanel-guard"),
                {"--agent", agentPath(), "--token", "t1", "--lock", lockPath(), "--", "sorvanel"});
    ASSERT_TRUE(guard.waitForFinished(5000));
    EXPECT_EQ(guard.exitCode(), 2);
}

TEST(FileInstanceLock, OneHolderAtATimeAndFreedOnRelease)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("instance.lock"));
    using Attempt = platform::InstanceLock::Attempt;
    platform::FileInstanceLock first(path);
    platform::FileInstanceLock second(path);
    EXPECT_EQ(first.tryLock(), Attempt::held);
    EXPECT_EQ(first.tryLock(), Attempt::held); // already held
    EXPECT_EQ(second.tryLock(), Attempt::heldElsewhere);
    EXPECT_FALSE(second.isHeld());
    first.unlock();
    EXPECT_EQ(second.tryLock(), Attempt::held);
}

TEST(FileInstanceLock, WhateverStandsInItsPlaceTheLockIsHeldByOneCopy)
{
    for (Odd odd : {Odd::link, Odd::danglingLink, Odd::folder, Odd::readOnlyFile}) {
        SCOPED_TRACE(int(odd));
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("instance.lock"));
        const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
        putInPlace(odd, path, elsewhere);

        platform::FileInstanceLock first(path);
        platform::FileInstanceLock second(path);
        EXPECT_EQ(first.tryLock(), platform::InstanceLock::Attempt::held);
        EXPECT_TRUE(first.isHeld());
        EXPECT_EQ(second.tryLock(), platform::InstanceLock::Attempt::heldElsewhere);
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());

        const QStringList aside =
            QDir(tmp.path()).entryList({QStringLiteral("instance.lock.unreadable-*")}, QDir::AllEntries | QDir::System);
        EXPECT_EQ(aside.size(), odd == Odd::readOnlyFile ? 0 : 1);
        if (odd == Odd::link) {
            EXPECT_EQ(QFileInfo(elsewhere).size(), 6); // never followed
        }
        if (odd == Odd::danglingLink) {
            EXPECT_FALSE(QFileInfo::exists(elsewhere));
        }
        first.unlock();
        EXPECT_EQ(second.tryLock(), platform::InstanceLock::Attempt::held);
    }
}

TEST(FileInstanceLock, ALockThatCannotBeOpenedIsNeverTakenForHeld)
{
    QTemporaryDir tmp;
    platform::FileInstanceLock missingFolder(tmp.filePath(QStringLiteral("no/such/folder/instance.lock")));
    EXPECT_EQ(missingFolder.tryLock(), platform::InstanceLock::Attempt::unavailable);
    EXPECT_FALSE(missingFolder.isHeld());
    // A file where the data folder should be.
    QFile blocker(tmp.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    platform::FileInstanceLock underAFile(tmp.filePath(QStringLiteral("data/instance.lock")));
    EXPECT_EQ(underAFile.tryLock(), platform::InstanceLock::Attempt::unavailable);
}

TEST(FileInstanceLock, HeldByAnotherProcess)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("instance.lock"));
    qputenv("STANDIN_LOCK", path.toUtf8());
    qputenv("STANDIN_RECORD", tmp.filePath(QStringLiteral("record")).toUtf8());
    QProcess other;
    other.start(binDir + QStringLiteral("/standin_program"), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tmp.filePath(QStringLiteral("record"))); }, 5000));
    platform::FileInstanceLock lock(path);
    EXPECT_EQ(lock.tryLock(), platform::InstanceLock::Attempt::heldElsewhere);
    other.kill();
    ASSERT_TRUE(other.waitForFinished(5000));
    // The kernel dropped the dead holder's lock; no stale file blocks a new start.
    EXPECT_EQ(lock.tryLock(), platform::InstanceLock::Attempt::held);
    qunsetenv("STANDIN_LOCK");
    qunsetenv("STANDIN_RECORD");
}

} // namespace
