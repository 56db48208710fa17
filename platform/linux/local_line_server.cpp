/*
 * Serves a Unix socket on which peers send lines and a handler answers them, and offers sendTo()
 * as the blocking client side. listen() makes the socket, and acceptPending() creates a
 * LocalLineConnection for each peer, which adds itself to the server's list and deletes itself
 * after hanging up. Within a connection, bytes go from readAvailable() to handleLines() and on to
 * the handler, whose send() leads to writeOut(). Unsent output stops both reading and line
 * handling; writable() resumes them once it is gone, so a peer that does not read its answers
 * cannot make the queues grow with further requests.
 */
#include "platform/linux/local_line_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// How much one read takes from a peer before its lines are handled.
constexpr qsizetype kReadChunk = 4096;

std::optional<sockaddr_un> addressOf(const QByteArray &native)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The length must stay below sun_path's size, so that the zeroed address keeps a closing zero
    // after the name.
    if (native.isEmpty() || size_t(native.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return address;
}

} // namespace

// One peer: its socket, what it sent that is not handled yet and what goes back to it.
class LocalLineConnection : public QObject, public LocalLineServer::Peer {
public:
    LocalLineConnection(int fd, qsizetype maxLine, const LocalLineServer::LineHandler &handler,
                        QList<LocalLineConnection *> &live, QObject *parent)
        : QObject(parent), fd_(fd), maxLine_(maxLine), handler_(handler), live_(live),
          reading_(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
          writing_(new QSocketNotifier(fd, QSocketNotifier::Write, this))
    {
        // The list and the handler are held by reference and belong to the server, so they must
        // outlive the open connection.
        live_.append(this);
        writing_->setEnabled(false);
        connect(reading_, &QSocketNotifier::activated, this, [this] { readAvailable(); });
        connect(writing_, &QSocketNotifier::activated, this, [this] { writable(); });
    }
    ~LocalLineConnection() override { shut(); }

    void send(const QByteArray &bytes) override
    {
        // Bytes sent after close() are dropped; only what was queued before it still goes out.
        if (fd_ < 0 || closing_)
            return;
        out_ += bytes;
        writeOut();
    }

    void close() override
    {
        // With output still queued the socket stays open, and writeOut() hangs up after the last
        // byte.
        closing_ = true;
        reading_->setEnabled(false);
        if (out_.isEmpty())
            hangUp();
    }

    // Closes the socket now; the object goes once the event loop is back.
    void hangUp()
    {
        // The descriptor doubles as the mark for a finished connection, so deleteLater() is asked
        // for once however often this is called.
        if (fd_ >= 0) {
            shut();
            deleteLater();
        }
    }

private:
    void shut()
    {
        // When the server is destroyed, its close() has already shut the connections; the child
        // objects are deleted after the server's list is gone, and this return keeps them from
        // touching it.
        if (fd_ < 0)
            return;
        reading_->setEnabled(false);
        writing_->setEnabled(false);
        ::close(fd_);
        fd_ = -1;
        live_.removeOne(this);
    }

    void readAvailable()
    {
        // The handler may cause this object to be deleted, so the loop checks the pointer before
        // it reads any member again.
        const QPointer<LocalLineConnection> alive(this);
        char chunk[kReadChunk];
        // handleLines() and writeOut() switch the notifier off to pause or end reading, and this
        // loop heeds that as well.
        while (alive && fd_ >= 0 && reading_->isEnabled()) {
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0) {
                // The peer is gone or has said all it will; what it said is still handled.
                ended_ = true;
                reading_->setEnabled(false);
            } else {
                in_.append(chunk, got);
            }
            handleLines();
        }
    }

    // Hands the complete lines to the handler, one at a time while no answer is pending.
    void handleLines()
    {
        const QPointer<LocalLineConnection> alive(this);
        // Stops while output is unsent; the remaining lines wait in in_ until writable() comes
        // back here.
        while (fd_ >= 0 && !closing_ && out_.isEmpty()) {
            const qsizetype end = in_.indexOf('\n');
            // The limit counts the newline. With maxLine_ 10, nine characters and a newline pass
            // (end is 9), while ten bytes without a newline end the connection, since the finished
            // line would have at least eleven.
            if ((end < 0 && in_.size() >= maxLine_) || end + 1 > maxLine_) {
                hangUp();
                return;
            }
            if (end < 0)
                break;
            const QByteArray line = in_.left(end + 1);
            // Removed before the handler runs, so the line is not handled twice if the handler
            // leads back into this function.
            in_.remove(0, end + 1);
            handler_(*this, line);
            if (!alive)
                return;
        }
        if (fd_ < 0 || closing_)
            return;
        // An unfinished last line is discarded here. A peer that has ended its side is hung up on
        // as soon as nothing is queued, so a handler must send its answer before it returns to be
        // sure to reach such a peer.
        if (ended_ && out_.isEmpty())
            hangUp();
        else
            reading_->setEnabled(!ended_ && out_.isEmpty());
    }

    void writeOut()
    {
        while (fd_ >= 0 && !out_.isEmpty()) {
            const ssize_t sent = ::send(fd_, out_.constData(), size_t(out_.size()), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Reading pauses until the answer is out; the write notifier takes over from here.
                reading_->setEnabled(false);
                writing_->setEnabled(true);
                return;
            }
            if (sent < 0) {
                hangUp();
                return;
            }
            out_.remove(0, sent);
        }
        writing_->setEnabled(false);
        if (closing_)
            hangUp();
    }

    void writable()
    {
        writeOut();
        // After a failed send out_ is not empty, so no further line is handled.
        if (out_.isEmpty())
            handleLines();
    }

    int fd_;
    qsizetype maxLine_;
    const LocalLineServer::LineHandler &handler_;
    QList<LocalLineConnection *> &live_;
    QSocketNotifier *reading_;
    QSocketNotifier *writing_;
    QByteArray in_;
    QByteArray out_;
    bool closing_ = false;
    bool ended_ = false;
};

namespace {

// Peers that connect while the program is busy wait in the kernel's queue, up to this many.
constexpr int kBacklog = 50;

QString describe(const QString &what, int error)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

LocalLineServer::LocalLineServer(qsizetype maxLine, LineHandler handler, QObject *parent)
    : QObject(parent), maxLine_(maxLine), handler_(std::move(handler))
{}

LocalLineServer::~LocalLineServer()
{
    close();
}

bool LocalLineServer::fail(const QString &what, int error)
{
    error_ = describe(what, error);
    return false;
}

bool LocalLineServer::listen(const QString &path)
{
    if (isListening())
        return true;
    error_.clear();
    const QByteArray native = QFile::encodeName(path);
    // bind() is not given this path, but clients must connect by it, so it has to fit an address
    // as well.
    if (!addressOf(native))
        return fail(QStringLiteral("the socket's path is too long"), ENAMETOOLONG);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && !S_ISSOCK(st.st_mode))
        return fail(QStringLiteral("something that is not a socket is in the socket's place"), EEXIST);

    // The socket is made in a fresh folder only the owner may enter, made owner-only there
    // and then moved into place: nobody else can reach it at any moment. The move replaces
    // a socket left by a copy that died.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.socket-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return fail(QStringLiteral("no folder to make the socket in"), errno);
    const QByteArray made = folder + "/s";
    // The temporary name is 17 bytes longer than the folder's path ("/.socket-XXXXXX" and "/s"),
    // so it can be too long although the final path fits. With Linux's 108-byte sun_path a folder
    // of 95 bytes gives 112 and fails.
    const auto address = addressOf(made);
    int fd = address ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
    int error = address ? errno : ENAMETOOLONG;
    if (fd >= 0) {
        // The order matters: the mode is set and the socket listens before rename() makes it
        // visible at its final path. The device and inode read before the move stay valid, because
        // a rename within one file system keeps them.
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0
            || ::chmod(made.constData(), S_IRUSR | S_IWUSR) != 0 || ::lstat(made.constData(), &st) != 0
            || ::listen(fd, kBacklog) != 0 || ::rename(made.constData(), native.constData()) != 0) {
            error = errno;
            ::close(fd);
            fd = -1;
            ::unlink(made.constData());
        }
    }
    ::rmdir(folder.constData());
    if (fd < 0)
        return fail(QStringLiteral("the socket cannot be made"), error);

    fd_ = fd;
    path_ = path;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    acceptNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(acceptNotifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return true;
}

void LocalLineServer::acceptPending()
{
    while (fd_ >= 0) {
        const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        new LocalLineConnection(peer, maxLine_, handler_, connections_, this);
    }
}

void LocalLineServer::close()
{
    // Goes through a copy, because each hangUp() removes its connection from the list.
    for (LocalLineConnection *connection : QList(connections_))
        connection->hangUp();
    if (fd_ < 0)
        return;
    acceptNotifier_->setEnabled(false);
    acceptNotifier_->deleteLater();
    acceptNotifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    // Only the file this server made goes: another copy may have put its own in the place.
    const QByteArray native = QFile::encodeName(path_);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        ::unlink(native.constData());
}

bool LocalLineServer::sendTo(const QString &path, const QByteArray &bytes, int timeoutMs)
{
    const auto address = addressOf(QFile::encodeName(path));
    if (!address)
        return false;
    // One deadline covers both connecting and writing; the calling thread may be held up for that
    // long.
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A listener whose queue is full lets the connection wait for room; the kernel bounds
    // that wait by the send timeout, which is why the socket blocks while it connects.
    bool connected = false;
    while (!connected) {
        const qint64 left = deadline.remainingTime();
        // Must come before the timeout is set: a send timeout of zero would mean waiting without
        // limit.
        if (left <= 0)
            break;
        // Splits milliseconds into seconds and microseconds: 2500 gives 2 and 500000. After an
        // interrupted connect() the next round sets only the time still left.
        const timeval wait{time_t(left / 1000), suseconds_t(left % 1000 * 1000)};
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0)
            break;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) == 0)
            connected = true;
        else if (errno != EINTR)
            break;
    }
    // From here on the socket does not block, so that poll() can hold each wait to the time left.
    if (!connected || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (sent >= 0) {
            written += sent;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            break;
        pollfd ready{fd, POLLOUT, 0};
        const qint64 left = deadline.remainingTime();
        // A poll() that times out returns 0 and goes round once more; a send that still finds no
        // room then ends here with no time left.
        if (left <= 0 || (::poll(&ready, 1, int(left)) < 0 && errno != EINTR))
            break;
    }
    ::close(fd);
    // True means the kernel took all the bytes, not that the listener has read them; after false,
    // some of them may still have arrived.
    return written == bytes.size();
}

} // namespace platform
