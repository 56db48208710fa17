#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QObject>
#include <QQueue>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The framing of sway's IPC: "i3-ipc", the payload's length and the message type, both 32-bit
// in the machine's order, then the payload.
namespace swayIpc {
constexpr quint32 runCommand = 0;
constexpr quint32 getTree = 4;
constexpr quint32 getVersion = 7;

QByteArray encode(quint32 type, const QByteArray &payload);
struct Message {
    quint32 type = 0;
    QByteArray payload;
};
// Takes one whole message off the front of `buffer`; nothing while it is incomplete. A buffer
// that does not start with the magic is cleared and `malformed` set: the stream cannot be
// trusted past it.
std::optional<Message> take(QByteArray &buffer, bool *malformed = nullptr);
// A string for a sway command, quoted so that nothing in it ends the argument.
QString quoted(const QString &text);
} // namespace swayIpc

// A connection to sway's IPC socket. Requests are answered in order; every answer arrives
// later on the main thread, and a connection that fails answers every waiting request with
// nothing. Nothing ever waits on the socket.
class SwayIpc : public QObject {
    Q_OBJECT
public:
    explicit SwayIpc(QString socketPath, QObject *parent = nullptr);
    ~SwayIpc() override;

    using Answer = std::function<void(std::optional<QJsonDocument>)>;
    void send(quint32 type, const QByteArray &payload, Answer answer);
    bool isConfigured() const { return !path_.isEmpty(); }

private:
    void failAll();
    void readAnswers();
    void writeSome();

    QString path_;
    // A plain socket: the program loads no network library until it needs one.
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> reader_;
    std::unique_ptr<QSocketNotifier> writer_;
    QByteArray buffer_;
    QByteArray unsent_;
    QQueue<Answer> waiting_;
};

} // namespace platform
