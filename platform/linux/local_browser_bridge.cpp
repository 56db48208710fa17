/*
 * Accepts connections on a Unix socket, keeps those whose process was started by a known browser,
 * and turns the framed bytes of each into signals. acceptPending() gives such a socket an id and
 * two notifiers; from there readFrom() unpacks frames and emits the messages, while send() queues
 * a frame and writeTo() pushes out what the socket takes. Callbacks carry the id and look the peer
 * up in peers_, so one that comes after drop() finds nothing.
 */
#include "platform/linux/local_browser_bridge.h"

#include "core/browser_kind.h"
#include "platform/linux/browser_socket_place.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kBridgeBacklog = 16;
constexpr qsizetype kBridgeReadChunk = 65536;
// More is never queued for one extension: a listing request and a few blanks.
constexpr qsizetype kMaxQueuedBytes = 4 * browserLink::maxMessageBytes;

} // namespace

LocalBrowserBridge::LocalBrowserBridge(QObject *parent) : BrowserBridge(parent) {}

LocalBrowserBridge::~LocalBrowserBridge()
{
    // keys() returns a copy, which lets drop() take entries out of peers_ during the loop.
    for (int id : peers_.keys())
        drop(id);
    if (fd_ < 0)
        return;
    ::close(fd_);
    // Only the file this bridge made goes: another copy may have put its own in the place.
    const QByteArray native = QFile::encodeName(path_);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        ::unlink(native.constData());
}

bool LocalBrowserBridge::listen(const QString &path)
{
    // A second call keeps the first socket, even when it names another path.
    if (fd_ >= 0)
        return true;
    QString place = path;
    if (place.isEmpty()) {
        if (!browserSocket::prepareFolder())
            return false;
        place = browserSocket::path();
    }
    const QByteArray native = QFile::encodeName(place);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name as long as sun_path is refused too: the zeroed address must keep at least one zero
    // byte after the name.
    if (size_t(native.size()) >= sizeof address.sun_path)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        // A socket left by a copy that died goes; anything else is left alone.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid())
            return false;
        ::unlink(native.constData());
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The folder is the user's alone; the socket is made so too before anyone can use it.
    const mode_t before = ::umask(0177);
    // The mask 0177 leaves 0600 of the socket's mode. The umask belongs to the whole process, so
    // it is put back straight after bind().
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::umask(before);
    // bind() has made the file by now; lstat() reads the device and inode by which the destructor
    // will recognise it.
    if (!bound || ::lstat(native.constData(), &st) != 0 || ::listen(fd, kBridgeBacklog) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = place;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    acceptNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(acceptNotifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return true;
}

qint64 LocalBrowserBridge::parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.read(4096);
    // The command name may hold spaces and brackets: the fields start after the last ')'.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    // For "50 (a b) S 77 ..." the text after the bracket and space splits into "S", "77" and so
    // on, so index 1 is the parent, 77.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

QString LocalBrowserBridge::browserOfProcess(qint64 pid)
{
    if (pid <= 0)
        return QString();
    const QString exe =
        QFileInfo(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/exe")).symLinkTarget();
    const std::optional<BrowserKind> kind = browserKind::fromExecutable(exe);
    return kind ? browserKind::bundleID(*kind) : QString();
}

bool LocalBrowserBridge::browserRuns(qint64 pid) const
{
    return !browserOfProcess(pid).isEmpty();
}

void LocalBrowserBridge::acceptPending()
{
    while (fd_ >= 0) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        // The kernel supplies these credentials, taken when the peer connected; they are not
        // something the peer sends.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
            ::close(fd);
            continue;
        }
        const qint64 browserPid = parentOf(peer.pid);
        const QString browserID = browserOfProcess(browserPid);
        if (browserID.isEmpty()) {
            ::close(fd);
            continue;
        }
        // Ids count up instead of using the descriptor, whose number the kernel gives out again
        // after a close.
        const int id = nextConnection_++;
        auto *p = new Peer;
        p->fd = fd;
        p->browserPid = browserPid;
        p->reading = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        p->writing = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        // A socket with room in its buffer is writable nearly all the time, so this notifier is on
        // only while writeTo() has bytes left over.
        p->writing->setEnabled(false);
        connect(p->reading, &QSocketNotifier::activated, this, [this, id] { readFrom(id); });
        connect(p->writing, &QSocketNotifier::activated, this, [this, id] { writeTo(id); });
        peers_.insert(id, p);
        // Heard of from the event loop, like everything the bridge says.
        QTimer::singleShot(0, this, [this, id, browserID, browserPid] {
            // The peer may have been dropped before the timer fires; it is then not announced.
            if (peers_.contains(id))
                emit connected(id, browserID, browserPid);
        });
    }
}

void LocalBrowserBridge::readFrom(int connection)
{
    Peer *p = peers_.value(connection);
    if (!p)
        return;
    char chunk[kBridgeReadChunk];
    for (;;) {
        const ssize_t got = ::read(p->fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Zero means the peer closed its side; it is treated like a read error.
        if (got <= 0) {
            drop(connection);
            return;
        }
        p->in.append(QByteArrayView(chunk, got));
        // One read may complete several frames or none; a part of a frame waits in the reader for
        // the next read.
        while (const std::optional<QByteArray> payload = p->in.next()) {
            const std::optional<QJsonObject> message =
                browserLink::readMessage(*payload, browserLink::Direction::fromBrowser);
            if (!message)
                continue;
            emit received(connection, *message);
            // The peer may be dropped and freed while receivers handle the message, so the pointer
            // is looked up again before it is used.
            p = peers_.value(connection);
            if (!p)
                return;
        }
        // Checked after the loop, so payloads the reader did yield are delivered before the
        // connection goes.
        if (p->in.failed()) {
            drop(connection);
            return;
        }
    }
}

void LocalBrowserBridge::send(int connection, const QJsonObject &message)
{
    Peer *p = peers_.value(connection);
    if (!p)
        return;
    const QByteArray bytes = browserLink::frame(message);
    // A message over the limit is left out whole, which keeps the frames already queued intact.
    if (p->out.size() + bytes.size() > kMaxQueuedBytes)
        return; // an extension that reads nothing is not queued for without end
    p->out += bytes;
    writeTo(connection);
}

void LocalBrowserBridge::writeTo(int connection)
{
    Peer *p = peers_.value(connection);
    if (!p)
        return;
    while (!p->out.isEmpty()) {
        const ssize_t sent = ::send(p->fd, p->out.constData(), size_t(p->out.size()), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The kernel's buffer is full: the rest stays in `out`, and the notifier calls
            // writeTo() again once there is room.
            p->writing->setEnabled(true);
            return;
        }
        if (sent < 0) {
            // writeTo() also runs inside send(); dropping from the event loop keeps `disconnected`
            // from being emitted in the middle of a caller's send().
            QTimer::singleShot(0, this, [this, connection] { drop(connection); });
            return;
        }
        // The kernel may take only part of the queue; just that part is removed.
        p->out.remove(0, sent);
    }
    p->writing->setEnabled(false);
}

void LocalBrowserBridge::drop(int connection)
{
    // Taken out of the table first, so a second drop() of the same id, such as one still waiting
    // on a timer, does nothing.
    Peer *p = peers_.take(connection);
    if (!p)
        return;
    p->reading->setEnabled(false);
    p->writing->setEnabled(false);
    // drop() can run inside a notifier's own `activated` signal, so the notifiers are deleted
    // later, not here.
    p->reading->deleteLater();
    p->writing->deleteLater();
    ::close(p->fd);
    delete p;
    emit disconnected(connection);
}

} // namespace platform
