#include "platform/linux/local_line_server.h"
#include "tests/support/local_sockets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

using platform::LocalLineServer;

// A peer on a plain socket, read without blocking so the server on this thread goes on.
class Peer {
public:
    explicit Peer(const QString &path) : fd_(testsupport::connectedSocket(path))
    {
        if (fd_ >= 0)
            ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~Peer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    // Writes what the socket takes; a server that hung up takes nothing.
    void write(const QByteArray &bytes) { ::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); }
    // Says it has said all it will.
    void finish() { ::shutdown(fd_, SHUT_WR); }
    // What came until the server hung up.
    QByteArray readToTheEnd()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return drain(); }, 10000));
        return received_;
    }
    // What came once `size` bytes have come (or the server hung up).
    QByteArray read(qsizetype size)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return drain() || received_.size() >= size; }, 10000));
        return received_;
    }

private:
    // Takes what is there; true once the server has hung up.
    bool drain()
    {
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got > 0)
                received_.append(chunk, got);
            else if (got < 0 && errno == EINTR)
                continue;
            else
                return !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
        }
    }

    int fd_;
    QByteArray received_;
};

class LocalLineServerTest : public ::testing::Test {
protected:
    // Lines of up to 16 bytes: each is answered "got <line>", "bye" hangs up, "big" is
    // answered with more than any socket holds at once.
    std::unique_ptr<LocalLineServer> makeServer()
    {
        return std::make_unique<LocalLineServer>(16, [this](LocalLineServer::Peer &peer, const QByteArray &line) {
            heard << line;
            if (line == "bye\n")
                peer.close();
            else if (line == "big\n")
                peer.send(QByteArray(kBig, 'x') + '\n');
            else
                peer.send("got " + line);
        });
    }

    // The server answers a new peer.
    void expectServing()
    {
        Peer next(path);
        ASSERT_TRUE(next.connected());
        next.write("ping\n");
        EXPECT_EQ(next.read(9), QByteArray("got ping\n"));
    }

    static constexpr qsizetype kBig = 1 << 20;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("s.sock"));
    QList<QByteArray> heard;
};

TEST_F(LocalLineServerTest, HandsOnEachCompleteLineAndDropsAPeerWhoseLineIsTooLong)
{
    const struct {
        const char *what;
        QList<QByteArray> writes;
        QList<QByteArray> lines;
        // Whether the peer says it is done; one that is not must be dropped by the server.
        bool finishes = true;
    } cases[] = {
        {"a line split across writes", {"wid", "ge", "ts\n"}, {"widgets\n"}},
        {"several lines in one write", {"one\ntwo\nthree\n"}, {"one\n", "two\n", "three\n"}},
        {"a line as long as allowed", {QByteArray(15, 'a') + '\n'}, {QByteArray(15, 'a') + '\n'}},
        {"an unfinished line when the peer goes", {"one\ntw"}, {"one\n"}},
        {"nothing said", {}, {}},
        {"a line too long in one write", {"one\n" + QByteArray(16, 'a') + "\ntwo\n"}, {"one\n"}},
        {"a line too long across writes", {QByteArray(10, 'a'), QByteArray(10, 'a')}, {}},
        {"a line end that never comes", {QByteArray(16, 'a')}, {}, false},
        {"a hang-up asked for", {"bye\nnot heard\n"}, {"bye\n"}},
    };
    auto server = makeServer();
    ASSERT_TRUE(server->listen(path)) << server->errorString().toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        {
            Peer peer(path);
            ASSERT_TRUE(peer.connected());
            for (const QByteArray &bytes : c.writes) {
                peer.write(bytes);
                QCoreApplication::processEvents();
            }
            if (c.finishes)
                peer.finish();
            QByteArray answers;
            for (const QByteArray &line : c.lines)
                if (line != "bye\n")
                    answers += "got " + line;
            EXPECT_EQ(peer.readToTheEnd(), answers);
            EXPECT_EQ(heard, c.lines);
        }
        expectServing();
    }
}

// An answer larger than the socket takes at once arrives whole, and the next line is
// answered only after it.
TEST_F(LocalLineServerTest, LongAnswersArriveWholeAndInTurn)
{
    auto server = makeServer();
    ASSERT_TRUE(server->listen(path));
    Peer peer(path);
    peer.write("big\nsmall\nbig\n");
    const QByteArray big = QByteArray(kBig, 'x') + '\n';
    const QByteArray expected = big + "got small\n" + big;
    EXPECT_TRUE(peer.read(expected.size()) == expected);
    EXPECT_EQ(heard.size(), 3);
}

TEST_F(LocalLineServerTest, TheSocketIsTheOwnersAloneAndGoesWithTheServer)
{
    auto server = makeServer();
    ASSERT_TRUE(server->listen(path));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Nothing of its making is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("s.sock")});
    server.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A socket left by a copy that died is replaced; anything else in the place is kept.
TEST_F(LocalLineServerTest, ReplacesOnlyASocketInItsPlace)
{
    ASSERT_TRUE(testsupport::leaveStaleSocket(path));
    auto server = makeServer();
    ASSERT_TRUE(server->listen(path)) << server->errorString().toStdString();
    expectServing();
    server.reset();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    server = makeServer();
    EXPECT_FALSE(server->listen(path));
    EXPECT_FALSE(server->errorString().isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
}

// A server whose socket was replaced by another's leaves the other's in place when it goes.
TEST_F(LocalLineServerTest, LeavesASocketThatIsNoLongerItsOwn)
{
    auto first = makeServer();
    ASSERT_TRUE(first->listen(path));
    auto second = makeServer();
    ASSERT_TRUE(second->listen(path));
    first.reset();
    ASSERT_TRUE(QFileInfo::exists(path));
    expectServing();
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
