/*
 * Carries a one-line request over a local socket from a second start to the running copy. The
 * running copy calls listen() and emits reopenRequested() for each connection whose first line
 * matches; the second start calls the static ask() and needs no object.
 */
#include "platform/reopen_channel.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace platform {

namespace {

const QByteArray kRequest = QByteArrayLiteral("reopen\n");

} // namespace

ReopenChannel::ReopenChannel(const QString &socketPath, QObject *parent) : QObject(parent), path_(socketPath) {}

ReopenChannel::~ReopenChannel()
{
    if (server_)
        server_->close();
}

bool ReopenChannel::listen()
{
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    // One short line is all a request is; anything else is dropped.
                    if (socket->bytesAvailable() > kRequest.size() * 4) {
                        socket->abort();
                        return;
                    }
                    // The line may arrive in pieces; the next readyRead looks again.
                    if (!socket->canReadLine())
                        return;
                    // The limit of 8 is one byte more than the request, so "reopen now" comes back
                    // as "reopen n" and does not match.
                    const QByteArray line = socket->readLine(kRequest.size() + 1);
                    socket->disconnectFromServer();
                    if (line == kRequest)
                        emit reopenRequested();
                });
            }
        });
    }
    // Returning early also keeps a repeated call from removing the socket file in use.
    if (server_->isListening())
        return true;
    // Only the holder of the instance lock gets here, so a socket that is there is stale.
    QLocalServer::removeServer(path_);
    return server_->listen(path_);
}

bool ReopenChannel::isListening() const { return server_ && server_->isListening(); }

bool ReopenChannel::ask(const QString &socketPath, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRequest);
    // True means the bytes were written to the socket; no answer is awaited.
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

} // namespace platform
