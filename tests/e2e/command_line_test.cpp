// The program's command line as a user types it in a terminal: the help, the version and a
// mistake are answered without starting anything, a missing display is said in one line, and a
// toolkit that cannot start on a working display says why in its own words.
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace e2e {
namespace {

struct Finished {
    bool inTime = false;
    int exitCode = -1;
    QString out, err;
};

class CommandLineTest : public ProgramFixture {
protected:
    // Runs the program to its end; one that is still running after a while started its
    // interface instead of answering, and is stopped.
    Finished run(const QStringList &arguments, const QProcessEnvironment &env)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kProgram, arguments);
        Finished f;
        if (!p.waitForStarted(10'000))
            return f;
        f.inTime = p.waitForFinished(20'000);
        if (!f.inTime) {
            p.kill();
            p.waitForFinished();
        }
        f.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        f.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        f.err = QString::fromLocal8Bit(p.readAllStandardError());
        return f;
    }
    Finished run(const QStringList &arguments) { return run(arguments, environment()); }
};

TEST_F(CommandLineTest, HelpAndVersionAreAnsweredWithoutAnInterface)
{
    for (const QString &option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Finished f = run({option});
        ASSERT_TRUE(f.inTime) << option.toStdString() << " started the interface";
        EXPECT_EQ(f.exitCode, 0);
        EXPECT_TRUE(f.out.startsWith(QStringLiteral("Usage: sorvanel "))) << f.out.toStdString();
        EXPECT_TRUE(f.out.contains(QStringLiteral("--watchdog"))) << f.out.toStdString();
        EXPECT_TRUE(f.err.isEmpty()) << f.err.toStdString();
    }
    const Finished f = run({QStringLiteral("--version")});
    ASSERT_TRUE(f.inTime) << "--version started the interface";
    EXPECT_EQ(f.exitCode, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Quenlow \\d+\\.\\d+\\.\\d+\\n$")).match(f.out).hasMatch())
        << f.out.toStdString();
    // Nothing of a start: no data folder.
    EXPECT_FALSE(QFile::exists(dataDir));
}

TEST_F(CommandLineTest, AMistakeIsNamedWithExitCodeTwo)
{
    for (const QString &argument : {QStringLiteral("--bogus"), QStringLiteral("notes.txt")}) {
        const Finished f = run({argument});
        ASSERT_TRUE(f.inTime) << argument.toStdString() << " started the interface";
        EXPECT_EQ(f.exitCode, 2);
        EXPECT_TRUE(f.err.contains(QStringLiteral("'") + argument + QStringLiteral("'"))) << f.err.toStdString();
        EXPECT_TRUE(f.err.contains(QStringLiteral("--help"))) << f.err.toStdString();
        EXPECT_TRUE(f.out.isEmpty()) << f.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dataDir));
}

TEST_F(CommandLineTest, WithoutADisplayOneLineSaysSoAndTheExitCodeIsOne)
{
    struct Case {
        const char *display; // nullptr: not set
        const char *says;
    };
    for (const Case &c : {Case{nullptr, "DISPLAY is not set"}, Case{":97", "cannot open the display :97"}}) {
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        const Finished f = run({}, env);
        ASSERT_TRUE(f.inTime);
        EXPECT_EQ(f.exitCode, 1) << f.err.toStdString();
        EXPECT_EQ(f.err.count(u'\n'), 1) << f.err.toStdString();
        EXPECT_TRUE(f.err.startsWith(QStringLiteral("sorvanel: "))) << f.err.toStdString();
        EXPECT_TRUE(f.err.contains(QLatin1String(c.says))) << f.err.toStdString();
    }
}

// The display works, the toolkit does not start on it (its platform plugin or a library that
// plugin needs is missing): the toolkit's own words name the cause, the display goes unblamed.
TEST_F(CommandLineTest, AToolkitThatCannotStartOnAWorkingDisplayNamesItsOwnCause)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nosuchplatform"));
    const Finished f = run({}, env);
    ASSERT_TRUE(f.inTime);
    EXPECT_EQ(f.exitCode, 1) << f.err.toStdString();
    EXPECT_FALSE(f.err.contains(QStringLiteral("open the display"))) << f.err.toStdString();
    EXPECT_FALSE(f.err.contains(QStringLiteral("DISPLAY is not set"))) << f.err.toStdString();
    EXPECT_TRUE(f.err.startsWith(QStringLiteral("sorvanel: "))) << f.err.toStdString();
    EXPECT_TRUE(f.err.contains(QStringLiteral("nosuchplatform"))) << f.err.toStdString();
    EXPECT_TRUE(f.err.contains(QStringLiteral("platform plugin"))) << f.err.toStdString();
}

TEST_F(CommandLineTest, TheWatchdogsRelaunchWithNoSessionLeavesQuietly)
{
    const Finished f = run({QStringLiteral("--watchdog")});
    ASSERT_TRUE(f.inTime) << "a relaunch with nothing to go on with stayed";
    EXPECT_EQ(f.exitCode, 0) << f.err.toStdString();
}

} // namespace
} // namespace e2e
