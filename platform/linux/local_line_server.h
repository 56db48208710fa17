#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <sys/types.h>

class QSocketNotifier;

namespace platform {

class LocalLineConnection;

// A server on a local socket that speaks in lines, built on the C library and the event
// loop alone so the program starts without the toolkit's network module. Each complete
// line a peer sends (with its line end) goes to the handler, which may answer and close.
// The socket file is the owner's only from the moment it appears; a socket left in its
// place by a copy that died is replaced; it is removed when the server goes, if it is still
// this server's. A peer whose line grows past the limit is dropped, and while an answer is
// still on its way the peer's further lines wait unread, so no peer makes the program hold
// more than one answer and a line or so for it.
class LocalLineServer : public QObject {
public:
    // One connected peer, valid during the handler's call.
    class Peer {
    public:
        // Queues `bytes` for the peer; what the socket does not take at once goes later.
        virtual void send(const QByteArray &bytes) = 0;
        // Hangs up once everything sent has gone; the peer's further lines are not read.
        virtual void close() = 0;

    protected:
        ~Peer() = default;
    };
    using LineHandler = std::function<void(Peer &peer, const QByteArray &line)>;

    // `maxLine` counts the line end: a longer line drops its peer.
    LocalLineServer(qsizetype maxLine, LineHandler handler, QObject *parent = nullptr);
    ~LocalLineServer() override;

    // Listens on `path`, replacing a socket there; anything else in its place is left
    // alone and the server does not listen. False with errorString() when it cannot.
    bool listen(const QString &path);
    bool isListening() const { return fd_ >= 0; }
    QString errorString() const { return error_; }
    // Stops listening and hangs up on every peer.
    void close();

    // Connects to the socket at `path` and writes `bytes`, all within `timeoutMs`: true
    // once every byte is in the socket, false at once when nothing listens there.
    static bool sendTo(const QString &path, const QByteArray &bytes, int timeoutMs);

private:
    void acceptPending();
    bool fail(const QString &what, int error);

    qsizetype maxLine_;
    LineHandler handler_;
    int fd_ = -1;
    QSocketNotifier *acceptNotifier_ = nullptr;
    QString path_;
    // The socket file this server made, to know it is still ours when the server goes.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    QString error_;
    QList<LocalLineConnection *> connections_;
};

} // namespace platform
