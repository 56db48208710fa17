// The native-messaging host between a browser (its standard input and output) and the
// program (its socket), fed what a broken or hostile side might send.

#include "core/browser_link.h"
#include "platform/linux/local_browser_bridge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Builds a native-messaging frame: a four-byte length in the machine's byte order, then the
// payload. Passing announced makes the header claim another length than the payload has, as in
// rawFrame(QByteArray(), 0xffffffffu), which yields four 0xff bytes and nothing after them.
QByteArray rawFrame(const QByteArray &payload, std::optional<quint32> announced = std::nullopt)
{
    const quint32 length = announced.value_or(quint32(payload.size()));
    QByteArray out(4, Qt::Uninitialized);
    std::memcpy(out.data(), &length, 4);
    return out + payload;
}

// A message the host must accept. Sent after bad ones, it shows whether the host still reads in
// step.
const QByteArray kTabs = R"({"type":"tabs","windows":[{"id":3,"url":"https://a.example/","front":true}]})";

// The program's side, played by the test: a bare socket that takes one host.
class ProgramSide {
public:
    // Listens as soon as it is built, so a host started afterwards finds the socket there.
    explicit ProgramSide(const QString &path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
        ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd_, 4);
    }
    ~ProgramSide()
    {
        if (peer_ >= 0)
            ::close(peer_);
        ::close(fd_);
    }
    // Polls a non-blocking accept while the event loop runs, and gives false once the ceiling
    // passes. A later call takes the next connection and makes it the peer for send() and
    // received().
    bool accept(int ceilingMs = 20000)
    {
        return QTest::qWaitFor(
            [this] {
                peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                return peer_ >= 0;
            },
            ceilingMs);
    }
    void send(const QByteArray &bytes)
    {
        // An assertion in a helper leaves only the helper; the calling test goes on with its
        // failure recorded.
        ASSERT_EQ(::write(peer_, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    // Everything that has come, read until the host is quiet for a moment.
    QByteArray received(int quietMs = 500)
    {
        QByteArray out;
        char chunk[4096];
        QElapsedTimer quiet;
        quiet.start();
        // Each chunk restarts the timer, so the call lasts at least quietMs and ends only after
        // that long without data. A closed connection counts as quiet too, so bytes sent before
        // the host ended are still collected.
        while (quiet.elapsed() < quietMs) {
            const ssize_t n = ::read(peer_, chunk, sizeof chunk);
            if (n > 0) {
                out.append(chunk, n);
                quiet.restart();
            } else {
                QTest::qWait(20);
            }
        }
        return out;
    }
    // A read of 0 means the host closed the connection. While it is open and silent the read gives
    // -1 and the wait goes on.
    bool hungUp()
    {
        return QTest::qWaitFor(
            [this] {
                char c;
                return ::read(peer_, &c, 1) == 0;
            },
            20000);
    }

private:
    int fd_ = -1;
    int peer_ = -1;
};

// Runs the real host program against a ProgramSide in a temporary runtime folder. The host is only
// prepared here; each test starts it when its own conditions are set.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime = dir.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime + QStringLiteral("/sorvanel"));
        ::chmod(QFile::encodeName(runtime + QStringLiteral("/sorvanel")).constData(), 0700);
        // The folder has to exist before the socket can be bound in it, and its 0700 mode matters:
        // a test below shows that the host refuses a folder others can enter.
        program = std::make_unique<ProgramSide>(runtime + QStringLiteral("/sorvanel/browser-link"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the host at the test's socket instead of the one in the user's own runtime
        // folder.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        host.setProcessEnvironment(env);
        host.setProgram(QStringLiteral(SORVANEL_TEST_BIN_DIR "/sorvanel-browser-host"));
        // Chrome passes the calling extension's origin as the first argument, and the test does
        // the same.
        host.setArguments({QStringLiteral("chrome-extension://abc/")});
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion, or that leaves the host running on purpose,
        // ends it here.
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(5000);
        }
    }

    // Members are destroyed in reverse order: the host process, then the socket, and last the
    // folder that both use.
    QTemporaryDir dir;
    QString runtime;
    std::unique_ptr<ProgramSide> program;
    QProcess host;
};

} // namespace

TEST_F(HostTest, PassesOnlyWellFormedMessagesFromTheBrowserAndKeepsGoing)
{
    host.start();
    ASSERT_TRUE(host.waitForStarted());
    ASSERT_TRUE(program->accept());
    // The entries fail at different depths: no JSON at all, text after the object, a list at the
    // top, unknown or misdirected types, ids that are negative or fractional, a number for the
    // address, keys that do not belong, bytes that are not UTF-8, and an empty payload.
    const QByteArray bad[] = {
        "not json",
        R"({"type":"tabs","windows":[{"id":3,"url":"https://a.example/","front":true}]} trailing)",
        R"(["type","tabs"])",
        R"({"type":"exec","command":"rm"})",
        R"({"type":"list","request":1})", // the program's kind of message, not the browser's
        R"({"type":"tabs","windows":[{"id":-3,"url":"x","front":true}]})",
        R"({"type":"tabs","windows":[{"id":3.5,"url":"x","front":true}]})",
        R"({"type":"tabs","windows":[{"id":3,"url":7,"front":true}]})",
        R"({"type":"tabs","windows":[{"id":3,"url":"x","front":true,"extra":1}]})",
        R"({"type":"tabs","windows":[],"request":"1"})",
        "{\"type\":\"tabs\",\"windows\":[{\"id\":3,\"url\":\"\xff\xfe\",\"front\":true}]}",
        "",
    };
    for (const QByteArray &b : bad)
        host.write(rawFrame(b));
    // The host reads in order, so once this frame arrives the bad ones before it have been dealt
    // with.
    host.write(rawFrame(kTabs));
    const QByteArray got = program->received();
    // Equality with a single frame proves that none of the bad ones got through. The expected
    // bytes are built from the parsed object because Qt sorts keys: the window's id, url, front
    // become front, id, url.
    EXPECT_EQ(got, browserLink::frame(QJsonDocument::fromJson(kTabs).object()));
    EXPECT_EQ(host.state(), QProcess::Running);
}

TEST_F(HostTest, AnOversizedFrameFromTheBrowserEndsTheHostWithNothingPassedOn)
{
    host.start();
    ASSERT_TRUE(host.waitForStarted());
    ASSERT_TRUE(program->accept());
    // One byte over the limit, the smallest payload that must be refused.
    const QByteArray big(browserLink::maxMessageBytes + 1, 'x');
    host.write(rawFrame(big));
    // A good frame after the oversized one must not be passed on either.
    host.write(rawFrame(kTabs));
    ASSERT_TRUE(host.waitForFinished(20000));
    // Code 2 marks a broken stream; a browser that just closes its side gives 0.
    EXPECT_EQ(host.exitCode(), 2);
    EXPECT_TRUE(program->received(200).isEmpty());
}

TEST_F(HostTest, AFrameThatOnlyClaimsToBeHugeEndsTheHostBeforeAByteOfItComes)
{
    host.start();
    ASSERT_TRUE(host.waitForStarted());
    // Only the four header bytes are sent, announcing 4294967295 bytes. The host has to decide on
    // the length alone, without waiting for the payload.
    host.write(rawFrame(QByteArray(), 0xffffffffu));
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 2);
}

// Of four messages only the last may pass. The first is of the browser's kind, the second has text
// for a window number, and the third has a type the host does not pass on.
TEST_F(HostTest, PassesOnlyTheProgramsOwnMessagesToTheBrowser)
{
    host.start();
    ASSERT_TRUE(host.waitForStarted());
    ASSERT_TRUE(program->accept());
    program->send(rawFrame(R"({"type":"tabs","windows":[]})"));
    program->send(rawFrame(R"({"type":"blank","window":"1; drop"})"));
    program->send(rawFrame(R"({"type":"navigate","url":"https://x.example/"})"));
    program->send(rawFrame(R"({"type":"blank","window":42,"url":"https://x.example/"})"));
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += host.readAllStandardOutput();
            return !out.isEmpty();
        },
        20000));
    // Allows time for anything further, so that a message wrongly passed on would show up in the
    // comparison.
    QTest::qWait(300);
    out += host.readAllStandardOutput();
    // The message went in with window before url and comes out with the keys sorted, so the host
    // writes it anew instead of copying the bytes.
    EXPECT_EQ(out, rawFrame(R"({"type":"blank","url":"https://x.example/","window":42})"));

    // A program side that passes the limit is dropped and waited for afresh; the browser
    // side stays.
    program->send(rawFrame(QByteArray(), quint32(browserLink::maxMessageBytes + 1)));
    EXPECT_TRUE(program->hungUp());
    EXPECT_EQ(host.state(), QProcess::Running);
    // The host has to connect again by itself, without being restarted.
    ASSERT_TRUE(program->accept());
}

TEST_F(HostTest, EndsWhenTheBrowserClosesItsSide)
{
    host.start();
    ASSERT_TRUE(host.waitForStarted());
    // Closing the write channel gives the host an end of file on its standard input.
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 0);
}

TEST_F(HostTest, NeverConnectsThroughAFolderOthersCanEnter)
{
    ::chmod(QFile::encodeName(runtime + QStringLiteral("/sorvanel")).constData(), 0755);
    host.start();
    ASSERT_TRUE(host.waitForStarted());
    // A passing run waits out the full 2.5 seconds, as only time can show that no connection
    // comes.
    EXPECT_FALSE(program->accept(2500));
}

// The test process itself connects here, and no browser started it, so the bridge must close the
// connection without announcing it.
TEST(BrowserBridge, APeerThatNoBrowserStartedIsClosedAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/link");
    platform::LocalBrowserBridge bridge;
    ASSERT_TRUE(bridge.listen(path));
    struct stat st {};
    // lstat looks at the entry itself and would not follow a link. The mode must leave the socket
    // to its owner alone.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QSignalSpy connected(&bridge, &platform::BrowserBridge::connected);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
    // The kernel completes the connection from the listen queue, so this blocking call returns
    // although the bridge shares the test's thread.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    const QByteArray frame = rawFrame(kTabs);
    ASSERT_EQ(::write(fd, frame.constData(), size_t(frame.size())), frame.size());
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            char c;
            const ssize_t n = ::read(fd, &c, 1);
            // 0 is an orderly close. An error such as a reset also counts, since closing with the
            // frame unread can cause one; EAGAIN only means that the connection is still open.
            return n == 0 || (n < 0 && errno != EAGAIN);
        },
        20000));
    ::close(fd);
    EXPECT_EQ(connected.count(), 0);
}

// An extension that reads nothing (its browser hung, its host stuck writing) is not queued for
// without end: once the bridge holds a few messages for it, more are dropped, and what the
// bridge holds goes out once the extension reads again. The host runs under a stand-in
// browser (a shell whose program file is named as a browser's), so the bridge takes it.
TEST(BrowserBridge, AnExtensionThatReadsNothingIsNotQueuedForWithoutEnd)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime + QStringLiteral("/sorvanel")));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime + QStringLiteral("/sorvanel")).constData(), 0700), 0);
    platform::LocalBrowserBridge bridge;
    ASSERT_TRUE(bridge.listen(runtime + QStringLiteral("/sorvanel/browser-link")));
    QSignalSpy connected(&bridge, &platform::BrowserBridge::connected);

    const QString browser = dir.filePath(QStringLiteral("firefox"));
    // The copy makes the running program file's name firefox, which is what the bridge goes by
    // when it looks at who started the host.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), browser));
    ASSERT_TRUE(QFile::setPermissions(browser, QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray toHost = QFile::encodeName(dir.filePath(QStringLiteral("to-host")));
    const QByteArray fromHost = QFile::encodeName(dir.filePath(QStringLiteral("from-host")));
    // Named pipes let the test hold the host's input and output itself, although the shell is what
    // starts it.
    ASSERT_EQ(::mkfifo(toHost.constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(fromHost.constData(), 0600), 0);
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    shell.setProcessEnvironment(env);
    // The host is the shell's child (": " after it keeps the shell from becoming it).
    shell.start(browser, {QStringLiteral("-c"), QStringLiteral(R"("$0" chrome-extension://abc/ <"$1" >"$2"; :)"),
                          QStringLiteral(SORVANEL_TEST_BIN_DIR "/sorvanel-browser-host"), QFile::decodeName(toHost),
                          QFile::decodeName(fromHost)});
    ASSERT_TRUE(shell.waitForStarted());
    // Held open for writing, the host's input never ends; its output is read only later.
    const int input = ::open(toHost.constData(), O_RDWR | O_CLOEXEC);
    // A non-blocking open for reading succeeds without a writer. The shell's own opens wait for
    // the other end, so the host can start only once the test has opened both pipes.
    const int output = ::open(fromHost.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(input, 0);
    ASSERT_GE(output, 0);
    ASSERT_TRUE(connected.wait(20000));
    const int connection = connected.first().at(0).toInt();

    // Far more than the bridge may hold, in messages of half the link's limit.
    const int sent = 40;
    // Each address is a little over 524288 characters, so the 40 messages come to about 20 MiB.
    const QString longAddress = QStringLiteral("https://a.example/") + QString(512 * 1024, QLatin1Char('x'));
    for (int i = 0; i < sent; ++i)
        bridge.send(connection, {{QStringLiteral("type"), QStringLiteral("blank")},
                                 {QStringLiteral("window"), i},
                                 {QStringLiteral("url"), longAddress}});
    bridge.send(connection, {{QStringLiteral("type"), QStringLiteral("blank")},
                             {QStringLiteral("window"), 0},
                             {QStringLiteral("url"), QStringLiteral("https://last.example/")}});

    // Now the extension reads: everything the bridge kept, and then the last message.
    QByteArray stream;
    // Counts the long messages that arrive ahead of the short one, which is the share that was
    // kept.
    int before = 0;
    bool last = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            char chunk[65536];
            // Empties the pipe on each pass; the read stops at -1 when nothing is there for now.
            for (ssize_t n; (n = ::read(output, chunk, sizeof chunk)) > 0;)
                stream.append(chunk, n);
            while (!last && stream.size() >= 4) {
                quint32 length = 0;
                std::memcpy(&length, stream.constData(), 4);
                // A frame may arrive in pieces. With a header saying 20 and only 10 bytes in hand,
                // 24 are needed, so the rest is left for the next pass.
                if (stream.size() < 4 + qsizetype(length))
                    break;
                const QJsonObject m = QJsonDocument::fromJson(stream.mid(4, length)).object();
                stream.remove(0, 4 + qsizetype(length));
                if (m.value(QLatin1String("url")).toString() == QLatin1String("https://last.example/"))
                    last = true;
                else
                    ++before;
            }
            return last;
        },
        60000));
    // Some messages must be kept: dropping everything for a slow reader would be wrong too.
    EXPECT_GE(before, 1);
    // What fits the bridge's bound and the system's buffers on the way, far from all of them.
    EXPECT_LT(before, sent / 2);

    ::close(input);
    ::close(output);
    // With the input closed the host reaches its end of file and exits, and then the shell
    // finishes.
    EXPECT_TRUE(shell.waitForFinished(20000));
}
