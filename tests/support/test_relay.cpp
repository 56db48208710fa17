/*
 * Runs a small HTTP/1.1 server on the loopback address that stores published messages and streams
 * them to subscribers as lines of JSON. Bytes are buffered per connection until a whole request is
 * there; a POST to a topic then stores and fans out a message, while a GET of its json path turns
 * the connection into a stream. The per-connection state decides how a socket is treated: once it
 * streams or misbehaves, its input is no longer parsed. Counters set beforehand make coming
 * requests fail or misbehave. Qt signals and timers drive all of it, so an event loop must run.
 */
#include "tests/support/test_relay.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

// A code without an entry gets a filler phrase: the 404 from handle() goes out as "404 Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 413: return "Request Entity Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Every connection encrypted with the relay's certificate; its requests are read once
// the handshake is done.
class TlsServer : public QTcpServer {
public:
    // The key is parsed as an elliptic-curve key, the kind testCertificates makes.
    TlsServer(const TestRelay::Tls &tls, QObject *parent)
        : QTcpServer(parent), certificate_(tls.certificatePem, QSsl::Pem), key_(tls.keyPem, QSsl::Ec, QSsl::Pem)
    {}

protected:
    // Replaces the plain socket QTcpServer would make. The socket is queued while its handshake is
    // still under way, and accept() can connect to it at once because readyRead announces
    // decrypted bytes only. When the descriptor cannot be adopted, nothing is queued.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate_);
        socket->setPrivateKey(key_);
        // Clients are not asked for a certificate of their own.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private:
    QSslCertificate certificate_;
    QSslKey key_;
};

// Trailer fields, chunk framing and junk that never end, as pumped units.
QByteArray chunkedUnit(TestRelay::Misbehaviour misbehaviour)
{
    QByteArray unit;
    // Whole pieces are added until the unit reaches 64 KiB, so it can be repeated without a seam.
    // A trailer line has 113 bytes, which makes 580 lines or 65540 bytes.
    while (unit.size() < 64 * 1024) {
        switch (misbehaviour) {
        case TestRelay::Misbehaviour::endlessTrailer: unit += "X-Trailer: " + QByteArray(100, 't') + "\r\n"; break;
        // The chunk announces five bytes, and where the line break should follow "hello" comes
        // JUNK.
        case TestRelay::Misbehaviour::junkAfterChunk: unit += "5\r\nhelloJUNK\r\n"; break;
        // Each chunk spends 1029 bytes on the wire to carry a single byte of body, the rest being
        // its extension and framing.
        default: unit += "1;e=" + QByteArray(1020, 'e') + "\r\nx\r\n"; break;
        }
    }
    return unit;
}

} // namespace

TestRelay::TestRelay(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which url() reads back.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &TestRelay::accept);
}

TestRelay::TestRelay(const Tls &tls, QObject *parent) : QObject(parent), server_(new TlsServer(tls, this)), tls_(true)
{
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &TestRelay::accept);
}

// Cuts the sockets' signals while connections_ still exists: the sockets belong to the server,
// which outlives this body, and their handlers work on the relay's members.
TestRelay::~TestRelay()
{
    for (auto it = connections_.begin(); it != connections_.end(); ++it)
        it.key()->disconnect(this);
}

QUrl TestRelay::url() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? "https" : "http").arg(server_->serverPort()));
}

// The next `count` publishes get this status, after which publishStatus_ applies again. A second
// call replaces what is left of the first, it does not add to it.
void TestRelay::failNextPublishes(int count, int failStatus)
{
    failPublishes_ = count;
    failPublishStatus_ = failStatus;
}

void TestRelay::failNextStreams(int count, int status)
{
    failStreams_ = count;
    failStreamStatus_ = status;
}

qint64 TestRelay::now() const
{
    return QDateTime::currentSecsSinceEpoch();
}

void TestRelay::accept()
{
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        // Small writes leave at once instead of being held back to be merged, which matters when
        // an answer is sent byte by byte.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connections_.insert(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Counts what misbehaving answers have sent, and keeps an unthrottled flood going: each
        // time the socket has written something, pump() tops up its queue. With a flood rate set,
        // the timer of pumpAtRate() feeds it instead.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket](qint64 written) {
            const auto it = connections_.constFind(socket);
            if (it == connections_.constEnd() || !it->misbehaving)
                return;
            flooded_ += written;
            if (!it->pumpUnit.isEmpty() && floodRate_ <= 0)
                pump(socket);
        });
        // The socket is the sender of this signal, so it must not be deleted before the signal has
        // returned.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            socket->deleteLater();
        });
    }
}

// Collects bytes until a request is complete, then handles it and goes on with what is left. Input
// on a streaming or misbehaving connection is still read and counted, but stays unparsed in the
// buffer.
void TestRelay::readFrom(QTcpSocket *socket)
{
    auto it = connections_.find(socket);
    if (it == connections_.end())
        return;
    const QByteArray bytes = socket->readAll();
    received_ += bytes.size();
    it->buffer += bytes;
    // A kept-alive connection may carry several requests in one read.
    while (it != connections_.end() && it->streamTopic.isEmpty() && !it->misbehaving) {
        const qsizetype headerEnd = it->buffer.indexOf("\r\n\r\n");
        // The limit also applies before the end of the head has arrived; otherwise a head that
        // never ends would grow the buffer without bound.
        if (headerEnd > maxRequestHead || (headerEnd < 0 && it->buffer.size() > maxRequestHead)) {
            // The head is not parsed, so the refused request is logged with empty fields; tests
            // find it under an empty method.
            requests_.append(Request{"", "", "", ""});
            // Has to be set before answer(), which reads it to choose the Connection header and
            // whether to hang up.
            it->closeAfterAnswer = true;
            answer(socket, 431, "{\"error\":\"request header too large\"}\n");
            it->buffer.clear();
            emit requestHandled();
            return;
        }
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = it->buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        // A request without a Content-Length is taken to have no body.
        qsizetype length = 0;
        bool close = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = colon > 0 ? line.left(colon).trimmed().toLower() : QByteArray();
            if (name == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
            else if (name == "connection")
                close = line.mid(colon + 1).trimmed().toLower() == "close";
        }
        // The 4 is the blank line that ends the head. With the head ending at 60 and a body of 10,
        // nothing happens until 74 bytes are there; until then each read parses the head again.
        if (it->buffer.size() < headerEnd + 4 + length)
            return;
        Request request;
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype question = target.indexOf('?');
        request.path = question < 0 ? target : target.left(question);
        request.query = question < 0 ? QByteArray() : target.mid(question + 1);
        request.body = it->buffer.mid(headerEnd + 4, length);
        // Taken out before handling, so the buffer starts with the next request when the loop
        // comes round.
        it->buffer.remove(0, headerEnd + 4 + length);
        it->closeAfterAnswer = close;
        requests_.append(request);
        handle(socket, request);
        emit requestHandled();
        // Handling may have closed the socket and taken its entry off the list, so the old
        // iterator cannot be trusted and is looked up again.
        it = connections_.find(socket);
    }
}

void TestRelay::handle(QTcpSocket *socket, const Request &request)
{
    // The path starts with a slash, so the first part is empty: "/news" has two parts and
    // "/news/json" three. Decoding comes after the split, which keeps an encoded slash inside the
    // topic: "/a%2Fb" is the topic "a/b".
    const QList<QByteArray> parts = request.path.split('/');
    const QString topic = QString::fromUtf8(QByteArray::fromPercentEncoding(parts.value(1)));
    if (request.method == "POST" && parts.size() == 2 && !topic.isEmpty()) {
        // Misbehaviour goes before the failure counters, which are not used up by it. A negative
        // count never runs down.
        if (publishMisbehaviours_ != 0) {
            if (publishMisbehaviours_ > 0)
                --publishMisbehaviours_;
            misbehave(socket, publishMisbehaviour_, request);
            return;
        }
        int status = publishStatus_;
        if (failPublishes_ > 0) {
            --failPublishes_;
            status = failPublishStatus_;
        }
        QByteArray body = "{\"error\":\"refused\"}\n";
        // Only a 200 stores the message. The open streams are written to first, then the publisher
        // gets the stored event as its answer.
        if (status == 200) {
            const QString id = publish(topic, QString::fromUtf8(request.body));
            body = eventLine(messages_.last(), "message");
            Q_UNUSED(id);
        }
        answer(socket, status, body);
        return;
    }
    if (request.method == "GET" && parts.size() == 3 && parts[2] == "json" && !topic.isEmpty()) {
        if (streamMisbehaviours_ != 0) {
            if (streamMisbehaviours_ > 0)
                --streamMisbehaviours_;
            misbehave(socket, streamMisbehaviour_, request);
            return;
        }
        if (failStreams_ > 0) {
            --failStreams_;
            connections_[socket].closeAfterAnswer = true;
            answer(socket, failStreamStatus_, "{\"code\":50001,\"http\":500,\"error\":\"failure\"}\n");
            return;
        }
        // If since is given twice, the last one wins. Without it the value stays empty, matches no
        // message, and the stream starts with new messages only.
        QString since;
        for (const QByteArray &item : request.query.split('&'))
            if (item.startsWith("since="))
                since = QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(6)));
        openStream(socket, topic, since);
        return;
    }
    answer(socket, 404, "{\"error\":\"not found\"}\n");
}

// The length is always stated, which lets a kept-alive client tell where this answer ends and the
// next begins.
void TestRelay::answer(QTcpSocket *socket, int status, const QByteArray &body)
{
    const auto it = connections_.constFind(socket);
    if (it == connections_.constEnd())
        return;
    const bool close = it->closeAfterAnswer;
    writeInterim(socket);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size());
    head += close ? "\r\nConnection: close\r\n\r\n" : "\r\nConnection: keep-alive\r\n\r\n";
    socket->write(head + body);
    // Closes only after the queued answer has been sent.
    if (close)
        socket->disconnectFromHost();
}

void TestRelay::openStream(QTcpSocket *socket, const QString &topic, const QString &since)
{
    // From here on readFrom() stops parsing this connection and inject() includes it.
    connections_[socket].streamTopic = topic;
    writeInterim(socket);
    // No length: the stream ends when the connection does, or with its last chunk.
    socket->write(QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson; charset=utf-8\r\n")
                  + (chunkedStreams_ ? "Transfer-Encoding: chunked\r\n" : "") + "Connection: close\r\n\r\n");
    // Borrows the next number without using it up, so opening a stream leaves no gap in the
    // message ids.
    Message open{QStringLiteral("open%1").arg(nextId_), now(), topic, QString()};
    writeToStream(socket, eventLine(open, "open"));

    QList<Message> backlog;
    for (const Message &m : messages_)
        if (m.topic == topic)
            backlog.append(m);
    // Starts past the end, meaning no backlog; the branches below move it back. An unknown id
    // leaves it there.
    qsizetype from = backlog.size();
    bool number = false;
    const qint64 sinceTime = since.toLongLong(&number);
    if (since == QLatin1String("all")) {
        from = 0;
    } else if (since == QLatin1String("latest")) {
        from = backlog.isEmpty() ? 0 : backlog.size() - 1;
    } else if (number) {
        // Skips what is older and keeps messages of the same second: with times 100, 105 and 110,
        // since=105 sends the last two. Digits alone are read as a time, so an id is matched below
        // only if its prefix makes it something else.
        from = 0;
        while (from < backlog.size() && backlog[from].time < sinceTime)
            ++from;
    } else {
        // Resumes after the named message: with ids a1, a2 and a3, since=a2 sends a3.
        for (qsizetype i = 0; i < backlog.size(); ++i)
            if (backlog[i].id == since)
                from = i + 1;
    }
    for (qsizetype i = from; i < backlog.size(); ++i)
        writeToStream(socket, eventLine(backlog[i], "message"));
    // Emitted after the backlog has been written, so a listener's own messages come behind it.
    emit streamOpened(topic);
}

// An interim answer is a head without a body, sent ahead of the real one on the same connection.
// Values other than 100 and 103 send nothing. misbehave() does not come through here.
void TestRelay::writeInterim(QTcpSocket *socket)
{
    if (interimStatus_ == 100)
        socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    else if (interimStatus_ == 103)
        socket->write("HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload; as=style\r\n\r\n");
}

// Compact JSON escapes line breaks in the text, so an event is exactly one line. Only a "message"
// event carries the text.
QByteArray TestRelay::eventLine(const Message &m, const char *event) const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), m.id);
    o.insert(QLatin1String("time"), m.time);
    o.insert(QLatin1String("event"), QLatin1String(event));
    o.insert(QLatin1String("topic"), m.topic);
    if (QByteArray(event) == "message")
        o.insert(QLatin1String("message"), m.text);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

void TestRelay::dropStreams()
{
    endStreams(true);
}

void TestRelay::closeStreams()
{
    endStreams(false);
}

void TestRelay::endStreams(bool dropQueued)
{
    // Ending a stream may take its socket off the list at once.
    const QList<QTcpSocket *> sockets = connections_.keys();
    for (QTcpSocket *socket : sockets) {
        auto it = connections_.find(socket);
        if (it == connections_.end() || it->streamTopic.isEmpty())
            continue;
        // Cleared first, so openStreams() and inject() leave the stream out even while its socket
        // is still closing.
        it->streamTopic.clear();
        if (dropQueued) {
            socket->abort(); // nothing more reaches it, not even what is still queued
        } else {
            // The chunk of size zero ends the body properly, so the client sees a finished answer
            // and not a broken one.
            if (chunkedStreams_)
                socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        }
    }
}

// The bytes go out as given, so a test may send half a line or something that is no event at all.
void TestRelay::inject(const QString &topic, const QByteArray &bytes)
{
    for (auto it = connections_.begin(); it != connections_.end(); ++it)
        if (it->streamTopic == topic)
            writeToStream(it.key(), bytes);
}

void TestRelay::writeToStream(QTcpSocket *socket, const QByteArray &bytes)
{
    // An empty chunk would mean the end of the stream, so empty input skips the framing and sends
    // nothing. Sizes are hexadecimal: 26 bytes go out under "1a".
    if (!chunkedStreams_ || bytes.isEmpty()) {
        socket->write(bytes);
        return;
    }
    // Each write its own chunk, so a test's pieces are also the chunks.
    socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
}

// Not stored, so a stream opened later does not get it from the backlog.
void TestRelay::sendKeepalive(const QString &topic)
{
    inject(topic, eventLine(Message{QStringLiteral("keep%1").arg(nextId_), now(), topic, QString()}, "keepalive"));
}

QString TestRelay::publish(const QString &topic, const QString &text)
{
    inject(topic, store(topic, text));
    return messages_.last().id;
}

// Called alone, this keeps a message that the open streams do not get; it reaches only a stream
// opened later, through the backlog. The returned line lets the caller send it when it likes, as
// publish() does at once.
QByteArray TestRelay::store(const QString &topic, const QString &text)
{
    Message m{idPrefix_ + QString::number(nextId_++), now(), topic, text};
    messages_.append(m);
    emit messageStored(topic);
    return eventLine(m, "message");
}

QList<TestRelay::Message> TestRelay::messages(const QString &topic) const
{
    QList<Message> out;
    for (const Message &m : messages_)
        if (m.topic == topic)
            out.append(m);
    return out;
}

QList<TestRelay::Request> TestRelay::requests(const QByteArray &method) const
{
    QList<Request> out;
    for (const Request &r : requests_)
        if (r.method == method)
            out.append(r);
    return out;
}

int TestRelay::openStreams(const QString &topic) const
{
    int n = 0;
    for (const Connection &c : connections_)
        if (c.streamTopic == topic)
            ++n;
    return n;
}

// A count above zero covers that many publishes, zero turns it off, and a negative one lasts until
// the next call.
void TestRelay::misbehaveOnPublish(Misbehaviour misbehaviour, int count)
{
    publishMisbehaviour_ = misbehaviour;
    publishMisbehaviours_ = count;
}

void TestRelay::misbehaveOnStream(Misbehaviour misbehaviour, int count)
{
    streamMisbehaviour_ = misbehaviour;
    streamMisbehaviours_ = count;
}

// The flag is never taken back, so this counts the misbehaving connections that have not yet
// disconnected.
int TestRelay::misbehavingAnswers() const
{
    int n = 0;
    for (const Connection &c : connections_)
        n += c.misbehaving;
    return n;
}

// Cases that leave the switch with break share the plain head at the end, which states no length,
// so the body lasts as long as the connection. Cases that need another head write it themselves
// and return. A case that pumps must fill pumpUnit first.
void TestRelay::misbehave(QTcpSocket *socket, Misbehaviour misbehaviour, const Request &request)
{
    Connection &c = connections_[socket];
    c.misbehaving = true;
    const QByteArray endless = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
    switch (misbehaviour) {
    case Misbehaviour::redirect: {
        // The request's path brings its own slash, so the target's trailing one is dropped. A 307
        // tells the client to repeat the same method and body there.
        QByteArray location = redirectTarget_.toEncoded(QUrl::StripTrailingSlash) + request.path;
        if (!request.query.isEmpty())
            location += '?' + request.query;
        socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + location
                      + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    case Misbehaviour::endlessBody: c.pumpUnit = QByteArray(64 * 1024, 'x'); break;
    case Misbehaviour::junkFlood: {
        // Every kind of line that brings nothing: not JSON, no message, no id, a message
        // that opens under no key.
        const QByteArray lines =
            "not json\n"
            "{\"event\":\"keepalive\",\"id\":\"k\"}\n"
            "{\"event\":\"message\",\"id\":7,\"message\":\"x\"}\n"
            "{\"event\":\"message\",\"id\":\"j\",\"message\":\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"}\n";
        while (c.pumpUnit.size() < 64 * 1024)
            c.pumpUnit += lines;
        break;
    }
    case Misbehaviour::endlessLine: c.pumpUnit = QByteArray(64 * 1024, 'x'); break;
    case Misbehaviour::slowDrip: drip(socket, endless); return;
    case Misbehaviour::endlessRefusal:
        // The refusal's body never ends, so a client that waits for all of it before reporting the
        // error waits for ever.
        c.pumpUnit = QByteArray(64 * 1024, 'x');
        socket->write(
            "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
        floodRate_ > 0 ? pumpAtRate(socket) : pump(socket);
        return;
    case Misbehaviour::endlessTrailer:
    case Misbehaviour::junkAfterChunk:
    case Misbehaviour::chunkExtensions: {
        c.pumpUnit = chunkedUnit(misbehaviour);
        QByteArray head = request.method == "POST" ? "HTTP/1.1 500 Internal Server Error\r\n" : "HTTP/1.1 200 OK\r\n";
        head += "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        // The last chunk comes first, so everything pumped after it counts as trailer fields.
        if (misbehaviour == Misbehaviour::endlessTrailer)
            head += "0\r\n";
        socket->write(head);
        floodRate_ > 0 ? pumpAtRate(socket) : pump(socket);
        return;
    }
    // Sends the scripted bytes once and leaves the connection open.
    case Misbehaviour::scripted: socket->write(scripted_); return;
    case Misbehaviour::endlessHeader:
        // The blank line that would end the head is never sent.
        while (c.pumpUnit.size() < 64 * 1024)
            c.pumpUnit += "X-Padding: " + QByteArray(100, 'x') + "\r\n";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n");
        floodRate_ > 0 ? pumpAtRate(socket) : pump(socket);
        return;
    }
    socket->write(endless);
    floodRate_ > 0 ? pumpAtRate(socket) : pump(socket);
}

void TestRelay::pumpAtRate(QTcpSocket *socket)
{
    // A steady rate, in ticks of 10 ms; never more queued than a few ticks' worth.
    constexpr int tick = 10;
    // At 1000000 bytes a second a tick sends 10000 bytes and stops adding once more than 40000 are
    // queued. A rate of 50 would round down to nothing, so at least one byte goes out per tick.
    const qint64 perTick = std::max<qint64>(1, floodRate_ * tick / 1000);
    // Owned by the socket, so it stops when the socket is deleted.
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [this, socket, perTick] {
        const auto it = connections_.constFind(socket);
        if (it == connections_.constEnd() || socket->state() != QAbstractSocket::ConnectedState
            || socket->bytesToWrite() > 4 * perTick)
            return;
        const QByteArray &unit = it->pumpUnit;
        QByteArray out;
        out.reserve(perTick);
        // Repeats the unit to fill the tick, starting from its beginning each time; a tick smaller
        // than the unit sends only its first perTick bytes.
        while (out.size() < perTick)
            out.append(unit.constData(), std::min<qsizetype>(unit.size(), perTick - out.size()));
        socket->write(out);
    });
    timer->start(tick);
}

void TestRelay::pump(QTcpSocket *socket)
{
    // Only as fast as the client takes it: the relay itself holds little.
    const auto it = connections_.constFind(socket);
    if (it == connections_.constEnd())
        return;
    // Tops the queue up to 256 KiB, four units of 64 KiB from empty; bytesWritten calls again once
    // some has left. The unit must not be empty, or the queue would never fill and the loop never
    // end.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
        socket->write(it->pumpUnit);
}

// Sends one byte per tick: first the head, then "x" without end. The head from misbehave() has 70
// bytes, so at an interval of 100 ms it takes 7 seconds to arrive.
void TestRelay::drip(QTcpSocket *socket, const QByteArray &head)
{
    auto *timer = new QTimer(socket);
    // Shared, because the count has to outlive this call and the lambda cannot change its own
    // copies.
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, head, sent] {
        socket->write(*sent < head.size() ? head.mid(*sent, 1) : QByteArray("x"));
        ++*sent;
    });
    timer->start(dripInterval_);
}
