/*
 * Runs one HTTP/1.1 request over a socket of its own and hands the answer out through the
 * QNetworkReply interface. The constructor queues connectSocket(), the connected or encrypted
 * signal starts sendRequest(), and readSocket() then moves bytes into header_ and, once
 * takeHeader() has chosen the framing, through takeBody() into buffer_. readData() empties buffer_
 * and schedules the next readSocket(), so the reader's pace sets the pace of the connection. The
 * exchange ends in complete() or fail(); both go through endExchange(), which sets done_ so that
 * later slots and timers return at once. Slots connected to the signals may delete the reply,
 * hence the QPointer checks after emitting.
 */
#include "app/phone/relay_reply.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// A line of chunk framing (a size with its extensions, a trailer field) is short.
constexpr qsizetype kMaxFramingLine = 1024;
// Bytes taken from the connection at a time.
constexpr qint64 kReadPiece = 16 * 1024;
// Body bytes that share a piece with the header's end enter buffer_ without a look at readLimit(),
// so this size bounds that excess to less than 2048 bytes.
constexpr qint64 kHeaderPiece = 2 * 1024;

// Called by complete() for a status of 400 or more only: 503 gives InternalServerError, 418 gives
// UnknownContentError.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    default:
        return status >= 500 ? QNetworkReply::InternalServerError : QNetworkReply::UnknownContentError;
    }
}

// Socket errors without a counterpart here become UnknownNetworkError; the detail survives in the
// error string that socketFailed() passes along.
QNetworkReply::NetworkError errorOfSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

RelayReply::RelayReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                       const QByteArray &body, const Limits &limits, QObject *parent)
    : QNetworkReply(parent), limits_(limits), body_(body), headerLimit_(new QTimer(this)), idleLimit_(new QTimer(this))
{
    // Set before the queued connectSocket() runs, which reads the address and the request back
    // from the base class.
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    // Reads come straight from the buffer here, which the limits apply to.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    // A custom operation without a verb attribute leaves verb_ empty, and connectSocket() then
    // refuses the request.
    switch (operation) {
    case QNetworkAccessManager::GetOperation:
        verb_ = "GET";
        break;
    case QNetworkAccessManager::PostOperation:
        verb_ = "POST";
        break;
    case QNetworkAccessManager::PutOperation:
        verb_ = "PUT";
        break;
    case QNetworkAccessManager::DeleteOperation:
        verb_ = "DELETE";
        break;
    case QNetworkAccessManager::HeadOperation:
        verb_ = "HEAD";
        break;
    default:
        verb_ = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        break;
    }

    // Both timers are only prepared here; connectSocket() starts them, so the wait in the event
    // queue does not count.
    headerLimit_->setSingleShot(true);
    connect(headerLimit_, &QTimer::timeout, this,
            [this] { fail(QNetworkReply::TimeoutError, QStringLiteral("The relay did not end its answer's header in time")); });
    idleLimit_->setSingleShot(true);
    connect(idleLimit_, &QTimer::timeout, this,
            [this] { fail(QNetworkReply::TimeoutError, QStringLiteral("The relay sent nothing for too long")); });
    // Whoever asked connects to the signals first.
    QMetaObject::invokeMethod(this, &RelayReply::connectSocket, Qt::QueuedConnection);
}

RelayReply::~RelayReply()
{
    // The socket is a child and still exists after this destructor's body. Cutting its signals
    // keeps them from reaching the slots of a half-destroyed reply.
    if (socket_)
        socket_->disconnect(this);
}

void RelayReply::connectSocket()
{
    // abort() may have been called between the constructor and this queued call; no socket must be
    // opened then.
    if (done_)
        return;
    const QUrl address = url();
    const bool tls = address.scheme() == QLatin1String("https");
    if ((!tls && address.scheme() != QLatin1String("http")) || address.host().isEmpty() || verb_.isEmpty()) {
        fail(QNetworkReply::ProtocolUnknownError, QStringLiteral("Only an http or https request is spoken here"));
        return;
    }
    headerLimit_->start(limits_.headerTimeout);
    // Without a transfer timeout the timer stays inactive, and readSocket() restarts it only when
    // it is active, so there is then no idle limit.
    if (request().transferTimeout() > 0)
        idleLimit_->start(request().transferTimeout());
    if (tls) {
        auto *ssl = new QSslSocket(this);
        ssl->setSslConfiguration(request().sslConfiguration());
        // The request waits for encrypted, not connected: the handshake must be over before
        // anything is written.
        connect(ssl, &QSslSocket::encrypted, this, &RelayReply::sendRequest);
        socket_ = ssl;
    } else {
        socket_ = new QTcpSocket(this);
        connect(socket_, &QTcpSocket::connected, this, &RelayReply::sendRequest);
    }
    // Whatever the environment says, the relay is spoken to directly.
    socket_->setProxy(QNetworkProxy::NoProxy);
    // Together with readSocket() stopping at a full buffer_, this leaves unread bytes with the
    // system, whose flow control then slows the sender.
    socket_->setReadBufferSize(limits_.socketBufferBytes);
    // Connected before the connection is started, so that an early error or close is not missed.
    connect(socket_, &QTcpSocket::readyRead, this, &RelayReply::readSocket);
    connect(socket_, &QTcpSocket::disconnected, this, &RelayReply::peerClosed);
    connect(socket_, &QTcpSocket::errorOccurred, this, &RelayReply::socketFailed);
    if (auto *ssl = qobject_cast<QSslSocket *>(socket_))
        ssl->connectToHostEncrypted(address.host(), quint16(address.port(443)));
    else
        socket_->connectToHost(address.host(), quint16(address.port(80)));
}

void RelayReply::sendRequest()
{
    if (done_)
        return;
    const QUrl address = url();
    // The fully encoded forms are plain ASCII, so toLatin1() loses nothing. An address without a
    // path asks for "/", since the request line needs a target.
    QByteArray target = address.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (address.hasQuery())
        target += '?' + address.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 address needs brackets to keep its colons apart from the port's: ::1 on port 8080
    // becomes [::1]:8080.
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = address.scheme() == QLatin1String("https") ? 443 : 80;
    // The port is named only when it differs from the scheme's own: https on 8443 adds ":8443",
    // https on 443 adds nothing.
    if (address.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(address.port());

    QByteArray head = verb_ + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // Fields that this class settles itself or could not honour. A caller's own length or transfer
    // coding could contradict the body written below, and a compressed answer would reach the
    // reader still compressed, as nothing here decodes it.
    static const QList<QByteArray> ownFields{"host", "content-length", "connection", "transfer-encoding", "te",
                                              "expect", "upgrade", "accept-encoding"};
    const QNetworkRequest asked = request();
    for (const QByteArray &name : asked.rawHeaderList())
        if (!ownFields.contains(name.toLower()))
            head += name + ": " + asked.rawHeader(name) + "\r\n";
    // A POST or PUT with an empty body still states "Content-Length: 0", so the receiver knows
    // that no body follows; a GET without a body states no length.
    if (!body_.isEmpty() || verb_ == "POST" || verb_ == "PUT")
        head += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
    // One exchange a connection: nothing of one answer can spill into the next.
    head += "Connection: close\r\n\r\n";
    socket_->write(head + body_);
    // The request is sent once and never repeated, so the body need not be held while the answer
    // arrives.
    body_.clear();
}

// Qt takes a read buffer size of 0 as unlimited; here it means the default limit instead, so
// buffer_ stays bounded even if the reader sets nothing.
qint64 RelayReply::readLimit() const
{
    return readBufferSize() > 0 ? readBufferSize() : limits_.defaultReadBufferBytes;
}

// Runs on the socket's readyRead and on calls queued by scheduleRead(). It goes on until the
// socket is empty, buffer_ is full, the body is complete or the exchange has ended.
void RelayReply::readSocket()
{
    // Cleared first, so that a read made by a slot during this run can queue another one.
    readScheduled_ = false;
    if (done_ || !socket_)
        return;
    // A slot may delete the reply or abort it. After each emit, self and done_ are checked before
    // a member is used again.
    QPointer<RelayReply> self(this);
    const qsizetype before = buffer_.size();
    // start() without an argument begins the interval given in connectSocket() anew.
    if (socket_->bytesAvailable() > 0 && idleLimit_->isActive())
        idleLimit_->start();
    while (!done_ && !bodyDone_ && socket_->bytesAvailable() > 0) {
        if (!headerDone_) {
            // Small pieces: what comes after the header goes to the reader unasked.
            const QByteArray piece = socket_->read(kHeaderPiece);
            header_ += piece;
            // The header ends at the first blank line, with CRLF or bare LF line ends. With
            // "\r\n\r\n" at 100 the body begins at 104; a "\n\n" at 50 would come first, and the
            // body would begin at 52.
            qsizetype end = header_.indexOf("\r\n\r\n");
            qsizetype after = end + 4;
            const qsizetype bare = header_.indexOf("\n\n");
            if (bare >= 0 && (end < 0 || bare < end)) {
                end = bare;
                after = bare + 2;
            }
            // Without an end, everything gathered counts against the limit; with one, only the
            // header itself does. A header ending at 16000 among 17000 gathered bytes passes the
            // default 16384, because the remainder is body.
            if (end < 0 ? header_.size() > limits_.maxHeaderBytes : end > limits_.maxHeaderBytes) {
                fail(malformed, QStringLiteral("The relay's answer has an over-long header"));
                return;
            }
            if (end < 0)
                continue;
            const QByteArray rest = header_.mid(after);
            const QByteArray header = header_.left(end);
            header_.clear();
            if (!takeHeader(header))
                return;
            // Emitted before any body byte is taken, so a slot can look at the status and fields,
            // set the read buffer size or abort first.
            emit metaDataChanged();
            if (!self || done_)
                return;
            if (!takeBody(rest))
                return;
            continue;
        }
        const qint64 room = readLimit() - buffer_.size();
        if (room <= 0)
            break; // the reader takes some first; the relay waits meanwhile
        const QByteArray piece = socket_->read(std::min(room, kReadPiece));
        // Leaves the loop when the socket reports bytes but gives none, which would otherwise
        // repeat without end.
        if (piece.isEmpty())
            break;
        if (!takeBody(piece))
            return;
    }
    // One readyRead covers all pieces of this run. It comes before complete(), so the reader hears
    // of the last bytes before finished().
    if (buffer_.size() > before) {
        emit readyRead();
        if (!self || done_)
            return;
    }
    // Finished once the whole answer is in; what is left of it stays readable.
    if (bodyDone_)
        complete();
    else if (peerClosed_ && socket_->bytesAvailable() == 0)
        peerClosed();
}

// Parses the status line, merges the fields and decides how the body is delimited. Splitting at LF
// and trimming each line drops the CR, so both kinds of line end work.
bool RelayReply::takeHeader(const QByteArray &header)
{
    const QList<QByteArray> lines = header.split('\n');
    const QByteArray statusLine = lines.value(0).trimmed();
    // "HTTP/1.1 404 Not Found" gives "404" as part 1, and the parts from 2 on, joined again, give
    // the reason "Not Found".
    const QList<QByteArray> parts = statusLine.split(' ');
    bool number = false;
    const int status = parts.value(1).toInt(&number);
    if (!statusLine.startsWith("HTTP/1.") || !number || status < 100 || status > 999) {
        fail(malformed, QStringLiteral("The relay's answer has no status line"));
        return false;
    }
    // Nothing asked for an interim answer or a change of protocol.
    if (status < 200) {
        fail(malformed, QStringLiteral("The relay's answer is an interim one nobody asked for"));
        return false;
    }

    QList<QPair<QByteArray, QByteArray>> fields;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Repeated fields are joined with a comma, whatever their case. Two lengths of 5 thus
        // become "5, 5", which is no number and fails the exchange below.
        auto same = std::find_if(fields.begin(), fields.end(),
                                 [&](const auto &f) { return f.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (same != fields.end())
            same->second += ", " + value;
        else
            fields.append({name, value});
    }
    std::optional<qint64> length;
    bool chunked = false;
    for (const auto &[name, value] : fields) {
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || *length < 0) {
                fail(malformed, QStringLiteral("The relay's answer has a broken length"));
                return false;
            }
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            // Only the last coding delimits the body, so "gzip, chunked" counts as chunked and
            // "chunked, gzip" does not.
            chunked = value.toLower().trimmed().endsWith("chunked");
        }
        setRawHeader(name, value);
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
                 QString::fromLatin1(parts.mid(2).join(' ')));
    headerDone_ = true;
    headerLimit_->stop();
    // The order matters: a HEAD answer may state a length but carries no body, and chunked framing
    // overrides a length. With neither, the body runs until the connection closes.
    if (verb_ == "HEAD" || status == 204 || status == 304) {
        bodyKind_ = Body::none;
        bodyDone_ = true;
    } else if (chunked) {
        bodyKind_ = Body::chunked;
        chunk_ = Chunk::size;
    } else if (length) {
        bodyKind_ = Body::length;
        bodyLeft_ = *length;
        // An empty body is complete already; takeBody() does nothing without bytes and so could
        // not find that out.
        bodyDone_ = bodyLeft_ == 0;
    } else {
        bodyKind_ = Body::untilClose;
    }
    return true;
}

// Moves bytes past the line's LF, or empties it when there is none yet. From "4\r\nWiki" it leaves
// "4\r" in line_ and "Wiki" in bytes, with complete true. Unfinished lines count against the limit
// too, so a line without an end cannot grow on.
bool RelayReply::gatherLine(QByteArrayView &bytes, bool &complete)
{
    const qsizetype nl = bytes.indexOf('\n');
    const QByteArrayView part = nl < 0 ? bytes : bytes.first(nl);
    line_.append(part);
    bytes = nl < 0 ? QByteArrayView() : bytes.sliced(nl + 1);
    complete = nl >= 0;
    if (line_.size() > kMaxFramingLine) {
        fail(malformed, QStringLiteral("The relay's answer has an over-long chunk line"));
        return false;
    }
    return true;
}

// For chunked framing this is a state machine whose state outlives the call, so a piece may end
// anywhere. "4\r\nWiki\r\n0\r\n\r\n" goes through size (4), data ("Wiki"), dataEnd, size (0) and
// trailer, whose empty line ends the body.
bool RelayReply::takeBody(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && !bodyDone_) {
        switch (bodyKind_) {
        case Body::none:
            return true;
        case Body::untilClose:
            buffer_.append(bytes);
            return true;
        case Body::length: {
            // Bytes beyond the stated length are dropped.
            const qint64 n = std::min<qint64>(bodyLeft_, bytes.size());
            buffer_.append(bytes.first(n));
            bodyLeft_ -= n;
            bodyDone_ = bodyLeft_ == 0;
            return true;
        }
        case Body::chunked:
            break;
        }
        if (chunk_ == Chunk::data) {
            const qint64 n = std::min<qint64>(bodyLeft_, bytes.size());
            buffer_.append(bytes.first(n));
            bytes = bytes.sliced(n);
            bodyLeft_ -= n;
            if (bodyLeft_ == 0)
                chunk_ = Chunk::dataEnd;
            continue;
        }
        bool whole = false;
        if (!gatherLine(bytes, whole))
            return false;
        if (!whole)
            continue;
        QByteArray line;
        // Leaves line_ empty for the next line of framing; gatherLine() only appends.
        line.swap(line_);
        line = line.trimmed();
        if (chunk_ == Chunk::dataEnd) {
            chunk_ = Chunk::size;
        } else if (chunk_ == Chunk::trailer) {
            // Trailer fields are passed over; the empty line after them ends the body.
            bodyDone_ = line.isEmpty();
        } else {
            const qsizetype semicolon = line.indexOf(';');
            bool ok = false;
            // The size is hexadecimal and ends at a semicolon: "1a;x=y" gives 26. An empty,
            // negative or overflowing size fails the exchange.
            bodyLeft_ = (semicolon < 0 ? line : line.left(semicolon)).trimmed().toLongLong(&ok, 16);
            if (!ok || bodyLeft_ < 0) {
                fail(malformed, QStringLiteral("The relay's answer has a broken chunk size"));
                return false;
            }
            chunk_ = bodyLeft_ == 0 ? Chunk::trailer : Chunk::data;
        }
    }
    return true;
}

// Queued rather than called, so that readyRead is not emitted from inside the reader's own read().
// The flag folds several small reads into one run.
void RelayReply::scheduleRead()
{
    if (readScheduled_ || done_)
        return;
    readScheduled_ = true;
    QMetaObject::invokeMethod(this, &RelayReply::readSocket, Qt::QueuedConnection);
}

qint64 RelayReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = std::min<qint64>(maxSize, buffer_.size());
    // -1 tells the reader that no more will come, 0 that it should wait for readyRead.
    if (n == 0)
        return done_ || bodyDone_ ? -1 : 0;
    std::memcpy(data, buffer_.constData(), size_t(n));
    buffer_.remove(0, n);
    // Room again: take what the connection holds.
    if (!done_ && socket_ && socket_->bytesAvailable() > 0)
        scheduleRead();
    return n;
}

// The base class adds what QIODevice itself holds, such as bytes put back with ungetChar().
qint64 RelayReply::bytesAvailable() const { return buffer_.size() + QNetworkReply::bytesAvailable(); }

void RelayReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    // A larger limit may make room while readSocket() rests at a full buffer_, and the socket need
    // not signal again by itself.
    if (socket_ && socket_->bytesAvailable() > 0)
        scheduleRead();
}

void RelayReply::peerClosed()
{
    if (done_)
        return;
    // Remembered so that readSocket() comes back here once it has drained the socket, and the end
    // is judged with all bytes counted.
    peerClosed_ = true;
    // What the connection still holds is read first, as the reader makes room for it.
    if (socket_ && socket_->bytesAvailable() > 0) {
        scheduleRead();
        return;
    }
    // A close is a proper end only for a body that runs until the close, or for one already
    // complete. Of a stated length of 100 with 60 bytes received, the exchange fails.
    if (!headerDone_) {
        fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("The relay closed the connection before answering"));
    } else if (bodyKind_ == Body::untilClose || bodyDone_) {
        complete();
    } else {
        fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("The relay closed the connection mid-answer"));
    }
}

void RelayReply::socketFailed()
{
    if (done_ || !socket_)
        return;
    const QAbstractSocket::SocketError error = socket_->error();
    // Not an error in itself, since a close may be the regular end of the body; peerClosed()
    // decides.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        peerClosed();
        return;
    }
    fail(errorOfSocket(error), socket_->errorString());
}

// buffer_ is left alone, so what was received stays readable after the end.
void RelayReply::endExchange()
{
    done_ = true;
    headerLimit_->stop();
    idleLimit_->stop();
    if (socket_) {
        // Disconnected before abort(), which would otherwise report the closing back to these
        // slots. Deletion is deferred because this may run inside one of the socket's own signals.
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    header_.clear();
    line_.clear();
}

void RelayReply::complete()
{
    if (done_)
        return;
    endExchange();
    const int status = attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Set before the signals, so that slots find isFinished() true.
    setFinished(true);
    QPointer<RelayReply> self(this);
    // An error status is still a whole answer: the error is set, and the body remains readable.
    if (status >= 400) {
        setError(errorOfStatus(status), attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        emit errorOccurred(error());
        if (!self)
            return;
    }
    emit readChannelFinished();
    if (self)
        emit finished();
}

void RelayReply::fail(QNetworkReply::NetworkError code, const QString &reason)
{
    if (done_)
        return;
    endExchange();
    setError(code, reason);
    setFinished(true);
    QPointer<RelayReply> self(this);
    emit errorOccurred(code);
    if (self)
        emit finished();
}

void RelayReply::abort()
{
    if (done_)
        return;
    // Unlike other failures, an abort drops the unread body, and does so before fail() emits its
    // signals.
    buffer_.clear();
    fail(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    QIODevice::close();
}
