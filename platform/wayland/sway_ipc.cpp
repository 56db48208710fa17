/*
 * Sends requests to sway over its Unix socket and hands the answers back through callbacks. send()
 * queues the callback and the encoded bytes together and connects when no socket is open;
 * writeSome() drains the bytes and readAnswers() cuts the incoming stream into messages. A message
 * goes to the oldest waiting callback purely by order, so requests and callbacks must stay in
 * step. When the connection fails, failAll() drops it, and the next send() opens a new one.
 */
#include "platform/wayland/sway_ipc.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace swayIpc {

namespace {
constexpr char kMagic[] = "i3-ipc";
constexpr int kMagicSize = 6;
constexpr int kHeaderSize = kMagicSize + 8;
// Larger than any tree a desktop has; a length past it means a broken stream.
constexpr quint32 kLargest = 64u * 1024 * 1024;
} // namespace

// With a 3-byte payload the result is 17 bytes: 6 of magic, 4 for the length 3, 4 for the type,
// then the payload.
QByteArray encode(quint32 type, const QByteArray &payload)
{
    QByteArray out(kMagic, kMagicSize);
    const quint32 length = quint32(payload.size());
    out.append(reinterpret_cast<const char *>(&length), 4);
    out.append(reinterpret_cast<const char *>(&type), 4);
    out.append(payload);
    return out;
}

std::optional<Message> take(QByteArray &buffer, bool *malformed)
{
    if (malformed)
        *malformed = false;
    // Only the bytes already here are compared, so a buffer holding just "i3-" counts as
    // incomplete, not malformed.
    const qsizetype checkable = std::min<qsizetype>(buffer.size(), kMagicSize);
    if (std::memcmp(buffer.constData(), kMagic, size_t(checkable)) != 0) {
        buffer.clear();
        if (malformed)
            *malformed = true;
        return std::nullopt;
    }
    if (buffer.size() < kHeaderSize)
        return std::nullopt;
    quint32 length = 0, type = 0;
    std::memcpy(&length, buffer.constData() + kMagicSize, 4);
    std::memcpy(&type, buffer.constData() + kMagicSize + 4, 4);
    // Tested before waiting for the payload, or a nonsense length would keep the buffer growing.
    if (length > kLargest) {
        buffer.clear();
        if (malformed)
            *malformed = true;
        return std::nullopt;
    }
    if (buffer.size() < kHeaderSize + qsizetype(length))
        return std::nullopt;
    Message message{type, buffer.mid(kHeaderSize, length)};
    // The payload was copied out above. With 40 bytes buffered and a length of 20, 34 go and 6
    // stay for the next call.
    buffer.remove(0, kHeaderSize + length);
    return message;
}

QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        // A line break would start another command.
        out.append(c == QLatin1Char('\n') || c == QLatin1Char('\r') ? QLatin1Char(' ') : c);
    }
    out.append(QLatin1Char('"'));
    return out;
}

} // namespace swayIpc

SwayIpc::SwayIpc(QString socketPath, QObject *parent) : QObject(parent), path_(std::move(socketPath)) {}

// Requests still waiting are dropped without a call, unlike in failAll().
SwayIpc::~SwayIpc()
{
    reader_.reset();
    writer_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void SwayIpc::send(quint32 type, const QByteArray &payload, Answer answer)
{
    if (path_.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [answer] { answer(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // Queued before the connection is tried, so that failAll() answers this request too.
    waiting_.enqueue(std::move(answer));
    unsent_.append(swayIpc::encode(type, payload));
    if (fd_ < 0) {
        const QByteArray native = QFile::encodeName(path_);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The null that ends the path must fit as well; address starts zeroed, and the copy leaves
        // at least one byte of it.
        if (size_t(native.size()) >= sizeof(address.sun_path)) {
            failAll();
            return;
        }
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0
            || (::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 && errno != EINPROGRESS)) {
            failAll();
            return;
        }
        reader_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(reader_.get(), &QSocketNotifier::activated, this, &SwayIpc::readAnswers);
        writer_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
        connect(writer_.get(), &QSocketNotifier::activated, this, &SwayIpc::writeSome);
    }
    // On only while something is unsent: a writable socket would otherwise wake the event loop
    // without end.
    writer_->setEnabled(true);
}

void SwayIpc::writeSome()
{
    while (!unsent_.isEmpty()) {
        // A partial write keeps the rest for the next turn. MSG_NOSIGNAL turns a closed peer into
        // an error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd_, unsent_.constData(), size_t(unsent_.size()), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                return;
            failAll();
            return;
        }
        unsent_.remove(0, n);
    }
    if (writer_)
        writer_->setEnabled(false);
}

void SwayIpc::failAll()
{
    buffer_.clear();
    unsent_.clear();
    QQueue<Answer> failed;
    // Taken out first and answered later from the event loop, so a callback that calls send()
    // meets an empty state and starts a new connection.
    failed.swap(waiting_);
    reader_.reset();
    writer_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    QMetaObject::invokeMethod(
        this,
        [failed] {
            for (const Answer &a : failed)
                a(std::nullopt);
        },
        Qt::QueuedConnection);
}

void SwayIpc::readAnswers()
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
        if (n > 0) {
            buffer_.append(chunk, n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        // The compositor closed the connection.
        failAll();
        return;
    }
    for (;;) {
        bool malformed = false;
        const std::optional<swayIpc::Message> message = swayIpc::take(buffer_, &malformed);
        if (malformed) {
            failAll();
            return;
        }
        if (!message)
            return;
        // Events (the high bit) answer no request.
        if (message->type & 0x80000000u)
            continue;
        if (waiting_.isEmpty())
            continue;
        const Answer answer = waiting_.dequeue();
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(message->payload, &error);
        // A payload that is not JSON costs only this request its answer; the connection stays up.
        answer(error.error == QJsonParseError::NoError ? std::optional(doc) : std::nullopt);
    }
}

} // namespace platform
