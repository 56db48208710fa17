#include "platform/linux/detached_process_launcher.h"
#include "platform/linux/process_script_runner.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString toolPath = QStringLiteral(SORVANEL_TEST_BIN_DIR "/fake_script_tool");

// Runs one script and waits (bounded) for its single result.
struct Outcome {
    std::optional<platform::ScriptResult> result;
    int calls = 0;
    bool calledInsideRun = false;
};

Outcome runScript(platform::ProcessScriptRunner &runner, const QString &script, double timeout, int waitMs = 15000)
{
    Outcome outcome;
    bool inside = true;
    runner.run(script, timeout, nullptr, [&](const platform::ScriptResult &r) {
        ++outcome.calls;
        outcome.calledInsideRun = outcome.calledInsideRun || inside;
        outcome.result = r;
    });
    inside = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, waitMs));
    // Anything delivered twice would arrive within the next turns of the loop.
    QCoreApplication::processEvents();
    return outcome;
}

TEST(ProcessScriptRunner, DeliversOutputOnceAndLater)
{
    platform::ProcessScriptRunner runner(toolPath);
    const Outcome o = runScript(runner, QStringLiteral("tabs"), 10);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.calledInsideRun);
    EXPECT_EQ(o.result->code, 0);
    EXPECT_TRUE(o.result->succeeded());
    EXPECT_EQ(o.result->output, QStringLiteral("101|||https://news.example.com/today\n202|||about:blank\n"));
    EXPECT_EQ(o.result->error, QString());
}

TEST(ProcessScriptRunner, PassesTheScriptAsOneArgumentUnchanged)
{
    platform::ProcessScriptRunner runner(toolPath);
    const QString script =
        QStringLiteral("echo tell application id \"com.example\"\n    set x to \"$(rm -rf ~)\" & 'q' `z`\n\u062A");
    const Outcome o = runScript(runner, script, 10);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->output, script);
}

TEST(ProcessScriptRunner, ReportsExitStatusAndErrorOutput)
{
    platform::ProcessScriptRunner runner(toolPath);
    const Outcome o = runScript(runner, QStringLiteral("exit 1 execution error: Not authorized (-1743)"), 10);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->code, 1);
    EXPECT_FALSE(o.result->timedOut);
    EXPECT_EQ(o.result->error, QStringLiteral("execution error: Not authorized (-1743)"));
}

struct StopCase {
    const char *script;
    const char *what;
};

class StoppedRuns : public ::testing::TestWithParam<StopCase> {};

// A child that runs past its time-out is stopped, and whatever it exits with, the result is
// never a success: it dies of SIGTERM, ignores it until SIGKILL, or exits 0 when asked to stop.
TEST_P(StoppedRuns, NeverReadAsSuccess)
{
    platform::ProcessScriptRunner runner(toolPath);
    runner.setKillGraceMilliseconds(300);
    const Outcome o = runScript(runner, QString::fromUtf8(GetParam().script), 0.3);
    ASSERT_TRUE(o.result) << GetParam().what;
    EXPECT_EQ(o.calls, 1);
    EXPECT_TRUE(o.result->timedOut) << GetParam().what;
    EXPECT_NE(o.result->code, 0) << GetParam().what;
    EXPECT_FALSE(o.result->succeeded());
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppedRuns,
                         ::testing::Values(StopCase{"slow", "dies on SIGTERM"}, StopCase{"stubborn", "ignores SIGTERM"},
                                           StopCase{"graceful", "exits 0 on SIGTERM"}));

TEST(ProcessScriptRunner, CrashIsAFailure)
{
    platform::ProcessScriptRunner runner(toolPath);
    const Outcome o = runScript(runner, QStringLiteral("crash"), 10);
    ASSERT_TRUE(o.result);
    EXPECT_NE(o.result->code, 0);
    EXPECT_FALSE(o.result->timedOut);
    EXPECT_FALSE(o.result->succeeded());
}

TEST(ProcessScriptRunner, ReadsBothFloodedStreamsCompletely)
{
    // Far beyond a pipe's buffer on both streams: a runner that reads one stream after the
    // other would deadlock with the child and hit the time-out.
    platform::ProcessScriptRunner runner(toolPath);
    const qsizetype size = 8 * 1024 * 1024;
    const Outcome o = runScript(runner, QStringLiteral("flood %1").arg(size), 20, 30000);
    ASSERT_TRUE(o.result);
    EXPECT_FALSE(o.result->timedOut);
    EXPECT_EQ(o.result->code, 0);
    EXPECT_EQ(o.result->output.size(), size);
    EXPECT_EQ(o.result->error.size(), size);
}

TEST(ProcessScriptRunner, KeepsAtMostItsBoundOfAFloodAndReadsTheRest)
{
    // A program that writes without end must neither fill the memory nor stall on a full
    // pipe: the first 16 MiB of each stream are kept, the rest is read and dropped.
    platform::ProcessScriptRunner runner(toolPath);
    const qsizetype bound = 16 * 1024 * 1024;
    const Outcome o = runScript(runner, QStringLiteral("flood %1").arg(bound + 3 * 1024 * 1024), 20, 30000);
    ASSERT_TRUE(o.result);
    EXPECT_FALSE(o.result->timedOut);
    EXPECT_EQ(o.result->code, 0);
    EXPECT_EQ(o.result->output.size(), bound);
    EXPECT_EQ(o.result->error.size(), bound);
}

TEST(ProcessScriptRunner, MissingToolGivesMinusOneLater)
{
    platform::ProcessScriptRunner runner(QStringLiteral("/nonexistent/osascript"));
    const Outcome o = runScript(runner, QStringLiteral("tabs"), 10);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.calledInsideRun);
    EXPECT_EQ(o.result->code, -1);
    EXPECT_FALSE(o.result->error.isEmpty());
    EXPECT_EQ(o.result->output, QString());
}

TEST(ProcessScriptRunner, DefaultToolIsAbsentOnLinux)
{
    platform::ProcessScriptRunner runner;
    EXPECT_EQ(runner.toolPath(), QStringLiteral("/usr/bin/osascript"));
    if (QFile::exists(runner.toolPath()))
        GTEST_SKIP() << "a script tool is installed here";
    const Outcome o = runScript(runner, QStringLiteral("return 1"), 5);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->code, -1);
}

TEST(ProcessScriptRunner, InvalidUtf8BecomesReplacementCharacters)
{
    platform::ProcessScriptRunner runner(toolPath);
    const Outcome o = runScript(runner, QStringLiteral("badutf8"), 10);
    ASSERT_TRUE(o.result);
    EXPECT_TRUE(o.result->output.startsWith(QStringLiteral("ok")));
    EXPECT_TRUE(o.result->output.contains(QChar(0xFFFD)));
    EXPECT_TRUE(o.result->output.endsWith(u'!'));
}

TEST(ProcessScriptRunner, SkipsTheCallbackWhenItsContextIsGone)
{
    platform::ProcessScriptRunner runner(toolPath);
    auto *context = new QObject;
    int calls = 0;
    runner.run(QStringLiteral("tabs"), 10, context, [&](const platform::ScriptResult &) { ++calls; });
    delete context;
    // The run is over once its process object is gone; its result would be queued by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runner.findChildren<QProcess *>().isEmpty(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(DetachedProcessLauncher, StartsWithTheArgumentListAndNothingWhenAbsent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString record = dir.filePath(QStringLiteral("record"));
    qputenv("FAKE_TOOL_RECORD", record.toUtf8());
    platform::DetachedProcessLauncher launcher;
    launcher.startDetached(QString::fromLatin1(platform::focusShortcutTool),
                           {QStringLiteral("run"), QStringLiteral("Sorvanel On")});
    launcher.startDetached(QStringLiteral("fake_script_tool"), {QStringLiteral("relative")});
    launcher.startDetached(toolPath, {QStringLiteral("run"), QStringLiteral("it's \"$(x)\"")});
    auto recorded = [&] {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorded().endsWith('\n'); }, 10000));
    qunsetenv("FAKE_TOOL_RECORD");
    // Only the absolute, existing program ran, with its arguments as given.
    const char expected[] = "run\0it's \"$(x)\"\0\n";
    EXPECT_EQ(recorded(), QByteArray(expected, sizeof expected - 1));
}

} // namespace
