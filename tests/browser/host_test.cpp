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

QByteArray rawFrame(const QByteArray &payload, std::optional<quint32> announced = std::nullopt)
{
    const quint32 length = announced.value_or(quint32(payload.size()));
    QByteArray out(4, Qt::Uninitialized);
    std::memcpy(out.data(), &length, 4);
    return out + payload;
}

const QByteArray kTabs = R"({"type":"tabs","windows":[{"id":3,"url":"https://a.example/","front":true}]})";

// The program's side, played by the test: a bare socket that takes one host.
class ProgramSide {
public:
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
        ASSERT_EQ(::write(peer_, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    // Everything that has come, read until the host is quiet for a moment.
    QByteArray received(int quietMs = 500)
    {
        QByteArray out;
        char chunk[4096];
        QElapsedTimer quiet;
        quiet.start();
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

class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime = dir.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime + QStringLiteral("/sorvanel"));
        ::chmod(QFile::encodeName(runtime + QStringLiteral("/sorvanel")).constData(), 0700);
        program = std::make_unique<ProgramSide>(runtime + QStringLiteral("/sorvanel/browser-link"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        host.setProcessEnvironment(env);
        host.setProgram(QStringLiteral(SORVANEL_TEST_BIN_DIR "/sorvanel-browser-host"));
        host.setArguments({QStringLiteral("chrome-extension://abc/")});
    }
    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(5000);
        }
    }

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
    host.write(rawFrame(kTabs));
    const QByteArray got = program->received();
    EXPECT_EQ(got, browserLink::frame(QJsonDocument::fromJson(kTabs).object()));
    EXPECT_EQ(host.state(), QProcess::Running);
}

TEST_F(HostTest, AnOversizedFrameFromTheBrowserEndsTheHostWithNothingPassedOn)
{
    host.start();
    ASSERT_TRUE(host.waitForStarted());
    ASSERT_TRUE(program->accept());
    const QByteArray big(browserLink::maxMessageBytes + 1, 'x');
    host.write(rawFrame(big));
    host.write(rawFrame(kTabs));
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 2);
    EXPECT_TRUE(program->received(200).isEmpty());
}

TEST_F(HostTest, AFrameThatOnlyClaimsToBeHugeEndsTheHostBeforeAByteOfItComes)
{
    host.start();
    ASSERT_TRUE(host.waitForStarted());
    host.write(rawFrame(QByteArray(), 0xffffffffu));
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 2);
}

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
    QTest::qWait(300);
    out += host.readAllStandardOutput();
    EXPECT_EQ(out, rawFrame(R"({"type":"blank","url":"https://x.example/","window":42})"));

    // A program side that passes the limit is dropped and waited for afresh; the browser
    // side stays.
    program->send(rawFrame(QByteArray(), quint32(browserLink::maxMessageBytes + 1)));
    EXPECT_TRUE(program->hungUp());
    EXPECT_EQ(host.state(), QProcess::Running);
    ASSERT_TRUE(program->accept());
}

TEST_F(HostTest, EndsWhenTheBrowserClosesItsSide)
{
    host.start();
    ASSERT_TRUE(host.waitForStarted());
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 0);
}

TEST_F(HostTest, NeverConnectsThroughAFolderOthersCanEnter)
{
    ::chmod(QFile::encodeName(runtime + QStringLiteral("/sorvanel")).constData(), 0755);
    host.start();
    ASSERT_TRUE(host.waitForStarted());
    EXPECT_FALSE(program->accept(2500));
}

TEST(BrowserBridge, APeerThatNoBrowserStartedIsClosedAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/link");
    platform::LocalBrowserBridge bridge;
    ASSERT_TRUE(bridge.listen(path));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QSignalSpy connected(&bridge, &platform::BrowserBridge::connected);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    const QByteArray frame = rawFrame(kTabs);
    ASSERT_EQ(::write(fd, frame.constData(), size_t(frame.size())), frame.size());
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            char c;
            const ssize_t n = ::read(fd, &c, 1);
            return n == 0 || (n < 0 && errno != EAGAIN);
        },
        20000));
    ::close(fd);
    EXPECT_EQ(connected.count(), 0);
}
