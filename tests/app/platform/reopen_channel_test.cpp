/*
 * Checks the local socket through which a second start reaches the copy already running: the
 * request lines, the choice of socket path, and whole round trips in temporary folders. In a round
 * trip the channel must listen before anyone asks, and the spy is attached before the event loop
 * runs, since the request is delivered as a signal. The asking side runs in the same process,
 * mostly on the same thread, so it has to return without waiting for the channel to handle its
 * line.
 */
#include "platform/linux/reopen_channel.h"
#include "platform/x11/x11_startup.h"
#include "tests/support/local_sockets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::ReopenChannel;

TEST(ReopenChannel, RequestLinesCarryOnlyAPlainToken)
{
    EXPECT_EQ(ReopenChannel::requestFor({}), QByteArray("reopen\n"));
    EXPECT_EQ(ReopenChannel::requestFor("gnome-shell-1234_TIME5678"), QByteArray("reopen gnome-shell-1234_TIME5678\n"));
    // Anything that could break the line or flood it is left out, and the request still goes.
    EXPECT_EQ(ReopenChannel::requestFor("two words"), QByteArray("reopen\n"));
    EXPECT_EQ(ReopenChannel::requestFor("a\nreopen"), QByteArray("reopen\n"));
    // The longest token is 256 bytes, so 257 is the first length to be dropped.
    EXPECT_EQ(ReopenChannel::requestFor(QByteArray(257, 'x')), QByteArray("reopen\n"));

    // An empty token and nullopt mean different things: "reopen\n" is a valid request without a
    // token, nullopt refuses the line. Stray spaces, a second newline, a missing newline or a byte
    // outside ASCII are refused rather than trimmed away.
    const struct {
        QByteArray line;
        std::optional<QByteArray> token;
    } cases[] = {
        {"reopen\n", QByteArray()},
        {"reopen abc_TIME1\n", QByteArray("abc_TIME1")},
        {"reopen\n\n", std::nullopt},
        {"reopen \n", std::nullopt},
        {"reopen a b\n", std::nullopt},
        {"reopen abc", std::nullopt},
        {"show everything\n", std::nullopt},
        {"reopenx\n", std::nullopt},
        {"reopen " + QByteArray(257, 'x') + "\n", std::nullopt},
        {"reopen caf\xc3\xa9\n", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReopenChannel::parseRequest(c.line), c.token) << c.line.constData();
}

TEST(ReopenChannel, SocketLivesInTheRuntimeFolderOnePerDataFolder)
{
    // The environment belongs to the whole process, so the old value is put back at the end.
    // qgetenv gives a null array for an unset variable, which is how the restore tells unset from
    // set but empty.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString a = ReopenChannel::socketPathFor(QStringLiteral("/home/u/.local/share/Sorvanel"));
    const QString b = ReopenChannel::socketPathFor(QStringLiteral("/tmp/other/Sorvanel"));
    EXPECT_TRUE(a.startsWith(runtime.path() + u'/')) << a.toStdString();
    EXPECT_NE(a, b);
    // A trailing slash names the same data folder. A different socket here would keep two starts
    // on one folder from finding each other.
    EXPECT_EQ(a, ReopenChannel::socketPathFor(QStringLiteral("/home/u/.local/share/Sorvanel/")));

    // When the runtime folder is empty, relative or does not exist, the socket goes into the data
    // folder itself.
    for (const char *unusable : {"", "relative/run", "/nonexistent/run"}) {
        qputenv("XDG_RUNTIME_DIR", unusable);
        EXPECT_EQ(ReopenChannel::socketPathFor(QStringLiteral("/data/Sorvanel")),
                  QStringLiteral("/data/Sorvanel/instance.sock"))
            << unusable;
    }
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(ReopenChannel, ARequestForTheThoughtPanelIsToldApart)
{
    EXPECT_EQ(ReopenChannel::thoughtRequestFor("tok"), QByteArray("thought tok\n"));
    EXPECT_EQ(ReopenChannel::parseThoughtRequest("thought\n"), QByteArray());
    EXPECT_EQ(ReopenChannel::parseThoughtRequest("thought tok\n"), QByteArray("tok"));
    // Each parser refuses the other's word, so a line asks for one thing or the other, never both.
    EXPECT_EQ(ReopenChannel::parseThoughtRequest("reopen\n"), std::nullopt);
    EXPECT_EQ(ReopenChannel::parseRequest("thought\n"), std::nullopt);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.sock"));
    ReopenChannel channel(path);
    ASSERT_TRUE(channel.listen());
    QSignalSpy reopened(&channel, &ReopenChannel::reopenRequested);
    QSignalSpy thought(&channel, &ReopenChannel::thoughtRequested);
    // The longest token still fits the line.
    ASSERT_TRUE(ReopenChannel::askForThought(path, QByteArray(256, 'x')));
    ASSERT_TRUE(thought.wait(2000));
    EXPECT_EQ(thought.first().first().toByteArray(), QByteArray(256, 'x'));
    // The thought signal has arrived by now, so the line has been handled and must not have raised
    // the other signal too.
    EXPECT_TRUE(reopened.isEmpty());
}

TEST(ReopenChannel, TheRunningCopyHearsTheTokenOfTheSecondStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.sock"));
    ReopenChannel channel(path);
    ASSERT_TRUE(channel.listen());
    QSignalSpy heard(&channel, &ReopenChannel::reopenRequested);
    ASSERT_TRUE(ReopenChannel::ask(path, "desk-42_TIME99"));
    ASSERT_TRUE(heard.wait(2000));
    EXPECT_EQ(heard.first().first().toByteArray(), QByteArray("desk-42_TIME99"));
}

// A stale socket, or something odd in the socket's place, never keeps the running copy from
// being reached; what is set aside is kept and logged.
TEST(ReopenChannel, ListensWhateverWasLeftInTheSocketsPlace)
{
    enum class Left { staleSocket, emptyFolder, fullFolder, file };
    for (Left left : {Left::staleSocket, Left::emptyFolder, Left::fullFolder, Left::file}) {
        SCOPED_TRACE(int(left));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.sock"));
        if (left == Left::staleSocket) {
            ASSERT_TRUE(testsupport::leaveStaleSocket(path));
        } else if (left == Left::file) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("kept");
        } else {
            ASSERT_TRUE(QDir().mkdir(path));
            // A folder with something inside cannot be removed by a plain rmdir, so this case only
            // passes if the leftover is moved out of the way whole.
            if (left == Left::fullFolder) {
                ASSERT_TRUE(QDir().mkdir(path + QStringLiteral("/inside")));
            }
        }
        QStringList logged;
        ReopenChannel channel(path);
        // Set before listen(), because that is where the leftover must give way for the socket to
        // be bound.
        channel.setLogger([&](const QString &line) { logged << line; });
        ASSERT_TRUE(channel.listen());
        QSignalSpy heard(&channel, &ReopenChannel::reopenRequested);
        ASSERT_TRUE(ReopenChannel::ask(path));
        EXPECT_TRUE(heard.wait(2000));
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("s.sock.unreadable-*")});
        // A stale socket holds nothing worth keeping, so it is replaced without a trace. The other
        // leftovers are renamed, and the log line ends with the new name so that they can be
        // found.
        if (left == Left::staleSocket) {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(logged.isEmpty());
        } else {
            ASSERT_EQ(aside.size(), 1);
            ASSERT_EQ(logged.size(), 1);
            EXPECT_TRUE(logged.first().endsWith(aside.first())) << logged.first().toStdString();
        }
    }
}

// A second start with no copy to answer it goes on at once, whatever is left of the socket.
TEST(ReopenChannel, AskingWhereNothingListensFailsAtOnce)
{
    for (const bool staleSocket : {false, true}) {
        SCOPED_TRACE(staleSocket);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.sock"));
        if (staleSocket) {
            ASSERT_TRUE(testsupport::leaveStaleSocket(path));
        }
        QElapsedTimer asked;
        asked.start();
        // The time-out is 10 s but the answer must come within 5 s, so the failure has to come
        // from the missing listener and not from waiting the time out.
        EXPECT_FALSE(ReopenChannel::ask(path, {}, 10000));
        EXPECT_LT(asked.elapsed(), 5000);
    }
}

// A copy that listens but never takes its callers, until its queue is full: the second
// start waits for room no longer than it was told, and gets through once room is made.
TEST(ReopenChannel, AskingACopyThatTakesNoCallersEndsWithItsTimeout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.sock"));
    // With a queue length of 0, Linux still lets one caller wait, so the single connection below
    // fills it.
    const int listener = testsupport::boundSocket(path, 0);
    ASSERT_GE(listener, 0);
    // The one place in the queue is taken.
    const int waiting = testsupport::connectedSocket(path);
    ASSERT_GE(waiting, 0);

    QElapsedTimer asked;
    asked.start();
    EXPECT_FALSE(ReopenChannel::ask(path, "t_TIME1", 200));
    EXPECT_LT(asked.elapsed(), 5000);

    // This call blocks until there is room, so it runs on its own thread while this one makes the
    // room.
    auto late = std::async(std::launch::async, [&] { return ReopenChannel::ask(path, "t_TIME2", 10000); });
    // Taking the first caller frees its place in the queue. The late one can then connect and
    // write its line, and it returns true before anyone has accepted it.
    const int taken = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(taken, 0);
    EXPECT_TRUE(late.get());
    const int second = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(second, 0);
    char line[64] = {};
    // If read fails with -1, QByteArray measures the zeroed buffer up to its first zero and comes
    // out empty, so the comparison fails cleanly.
    EXPECT_EQ(QByteArray(line, int(::read(second, line, sizeof line))), QByteArray("reopen t_TIME2\n"));
    for (const int fd : {listener, waiting, taken, second})
        ::close(fd);
}

// The digits after _TIME must run to the end of the token and fit 32 bits: 99999999999 is above
// 4294967295 and is refused, as is "12abc". Zero is refused too, since in X11 it means the current
// time and not the moment of an action.
TEST(StartupTimestamp, ReadsTheTimeOfTheUsersAction)
{
    EXPECT_EQ(platform::startupTimestamp("xdg-open-1234-host_TIME987654"), 987654u);
    EXPECT_EQ(platform::startupTimestamp("plain-token"), std::nullopt);
    EXPECT_EQ(platform::startupTimestamp("x_TIME0"), std::nullopt);
    EXPECT_EQ(platform::startupTimestamp("x_TIME99999999999"), std::nullopt);
    EXPECT_EQ(platform::startupTimestamp("x_TIME12abc"), std::nullopt);
}
