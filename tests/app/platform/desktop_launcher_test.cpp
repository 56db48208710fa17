/*
 * Runs the desktop launcher on entries in a temporary applications folder and checks which IDs it
 * opens, with which arguments, and when it reads the folders afresh. The entries start a helper
 * program that writes its arguments to the file named by FAKE_TOOL_RECORD, so a test sees what
 * reached the new process and not just what was asked for. Finding an entry, through locate() or
 * index(), is tested apart from turning it into a command with commandFor(). The last test depends
 * on its order: a reading made ahead is reused first, then passed over for other folders, then
 * dropped once the folder has changed.
 */
#include "platform/linux/desktop_launcher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/time.h>

namespace {

const QString tool = QStringLiteral(SORVANEL_TEST_BIN_DIR "/fake_script_tool");

class DesktopLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        apps_ = tmp_.filePath(QStringLiteral("applications"));
        ASSERT_TRUE(QDir().mkpath(apps_ + QStringLiteral("/sub")));
        record_ = tmp_.filePath(QStringLiteral("record"));
        // Set in the test's own environment, which the programs it starts inherit.
        qputenv("FAKE_TOOL_RECORD", record_.toUtf8());
        // The Exec line as a desktop file holds it: quoting, a field code, escapes.
        write(QStringLiteral("org.example.Recorder.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Recorder\n"
                             "Exec=\"%1\" \"two words\" \"\\\\$HOME\" %U\n")
                  .arg(tool));
        write(QStringLiteral("sub/nested.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Nested\nExec=%1 nested\n").arg(tool));
        write(QStringLiteral("missing-program.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Gone\nExec=/nonexistent/prog\n"));
        // The Exec program exists here, so only the missing TryExec program can be the reason for
        // a refusal.
        write(QStringLiteral("no-tryexec.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=T\nTryExec=/nonexistent/t\nExec=%1\n").arg(tool));
    }
    void TearDown() override { qunsetenv("FAKE_TOOL_RECORD"); }

    void write(const QString &name, const QString &text)
    {
        QFile f(apps_ + u'/' + name);
        // WriteOnly empties an existing file and keeps its place in the folder, so rewriting an
        // entry leaves the folder's modification time alone. The test of readings made ahead
        // relies on this.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QByteArray recorded()
    {
        QFile f(record_);
        // The file is missing until the program has written it; empty bytes then let a waiting
        // test simply ask again.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp_;
    QString apps_;
    QString record_;
};

TEST_F(DesktopLauncherTest, OpensWithTheExecArgumentsAndNoShell)
{
    platform::DesktopLauncher launcher({apps_});
    ASSERT_TRUE(launcher.open(QStringLiteral("org.example.Recorder")));
    // open() doesn't wait for the program, and the closing newline is the last byte of the record,
    // so waiting for it avoids comparing half a record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded().endsWith('\n'); }, 10000));
    // Each argument ends in a zero byte. The file holds "\\$HOME": the string escape makes that
    // \$HOME and the quoting rule $HOME, which stays as it is because no shell expands it. %U adds
    // nothing, as no URLs are passed.
    const char expected[] = "two words\0$HOME\0\n";
    // The length is given because the text has zero bytes inside, at the first of which a plain C
    // string would end; the minus one drops the literal's own terminator.
    EXPECT_EQ(recorded(), QByteArray(expected, sizeof expected - 1));
}

TEST_F(DesktopLauncherTest, FindsNestedEntriesByTheirDashedID)
{
    platform::DesktopLauncher launcher({apps_});
    EXPECT_EQ(launcher.locate(QStringLiteral("sub-nested")), apps_ + QStringLiteral("/sub/nested.desktop"));
    EXPECT_TRUE(launcher.open(QStringLiteral("sub-nested")));
}

TEST_F(DesktopLauncherTest, RefusesUnsafeUnknownAndUnstartableIDs)
{
    // A file outside the applications folders must stay unreachable.
    QFile outside(tmp_.filePath(QStringLiteral("evil.desktop")));
    // The file lies directly above the applications folder, exactly where "../evil" would lead if
    // an ID were simply joined to the path.
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(QStringLiteral("[Desktop Entry]\nType=Application\nExec=%1 evil\n").arg(tool).toUtf8());
    outside.close();

    platform::DesktopLauncher launcher({apps_});
    for (const QString &id :
         {QStringLiteral("../evil"), QStringLiteral("sub/nested"), QStringLiteral(""), QStringLiteral("unknown"),
          QStringLiteral("missing-program"), QStringLiteral("no-tryexec")}) {
        EXPECT_FALSE(launcher.open(id)) << id.toStdString();
    }
    EXPECT_FALSE(launcher.locate(QStringLiteral("../evil")).has_value());
    EXPECT_TRUE(launcher.locate(QStringLiteral("missing-program")).has_value()); // installed, just broken
    QCoreApplication::processEvents();
    EXPECT_FALSE(recorded().contains("evil"));
}

// Terminal=true: the program runs inside the desktop's terminal, the command after "-e".
TEST_F(DesktopLauncherTest, TerminalEntriesOpenInTheDesktopsTerminal)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray oldPath = qgetenv("PATH");
    // With only an empty folder on the PATH, a terminal installed on the machine can't be found
    // and change the result.
    qputenv("PATH", bin.path().toUtf8());
    DesktopEntry entry;
    entry.exec = tool + QStringLiteral(" --flag %f");
    entry.terminal = true;
    EXPECT_FALSE(platform::DesktopLauncher::commandFor(entry)) << "no terminal at all";

    const QString terminal = bin.filePath(QStringLiteral("x-terminal-emulator"));
    // The link merely gives the name an executable file to point to; commandFor() builds the
    // command and this test starts nothing.
    ASSERT_TRUE(QFile::link(tool, terminal));
    const auto command = platform::DesktopLauncher::commandFor(entry);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->first, terminal);
    // %f is dropped rather than passed on, since there is no file to open.
    EXPECT_EQ(command->second, (QStringList{QStringLiteral("-e"), tool, QStringLiteral("--flag")}));

    entry.terminal = false;
    EXPECT_EQ(platform::DesktopLauncher::commandFor(entry)->first, tool);
    qputenv("PATH", oldPath);
}

} // namespace

namespace {

// Moves a folder's modification time, as adding or removing an entry does.
void touchFolder(const QString &dir, qint64 secondsAhead)
{
    // utimes takes the access time first and the modification time second; both get the same
    // value, and a negative offset puts them in the past.
    const timeval times[2] = {{time_t(QDateTime::currentSecsSinceEpoch() + secondsAhead), 0},
                              {time_t(QDateTime::currentSecsSinceEpoch() + secondsAhead), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(dir).constData(), times), 0);
}

TEST_F(DesktopLauncherTest, AReadingStartedAheadServesLaunchersOfTheSameFoldersUntilAFolderChanges)
{
    const QString id = QStringLiteral("org.example.Recorder");
    platform::DesktopLauncher::prefetch({apps_});
    platform::DesktopLauncher first({apps_});
    ASSERT_NE(first.index().byID(id), nullptr); // waits for the reading if it still runs
    EXPECT_EQ(first.index().byID(id)->name, QStringLiteral("Recorder"));

    // An entry's text edited in place leaves its folder as it was, so a launcher of the same
    // folders still takes the reading made ahead ...
    write(QStringLiteral("org.example.Recorder.desktop"),
          QStringLiteral("[Desktop Entry]\nType=Application\nName=Renamed\nExec=%1\n").arg(tool));
    platform::DesktopLauncher::prefetch({apps_}); // the same folders again: nothing new is started
    platform::DesktopLauncher same({apps_});
    ASSERT_NE(same.index().byID(id), nullptr);
    EXPECT_EQ(same.index().byID(id)->name, QStringLiteral("Recorder"));

    // ... while one of other folders reads for itself ...
    const QString other = tmp_.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    // One of the two folders is the same, but the reading ahead was made for a different list, so
    // the new text is found.
    platform::DesktopLauncher elsewhere({apps_, other});
    ASSERT_NE(elsewhere.index().byID(id), nullptr);
    EXPECT_EQ(elsewhere.index().byID(id)->name, QStringLiteral("Renamed"));
    EXPECT_NE(elsewhere.index().byID(QStringLiteral("sub-nested")), nullptr);

    // ... and once the folder changed after the reading began, it is read again.
    touchFolder(apps_, -3600);
    // The folder's time was moved an hour back, not forward, so looking only for a later
    // modification time would miss this change and still give "Recorder".
    platform::DesktopLauncher later({apps_});
    ASSERT_NE(later.index().byID(id), nullptr);
    EXPECT_EQ(later.index().byID(id)->name, QStringLiteral("Renamed"));
}

} // namespace
