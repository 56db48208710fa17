#pragma once

#include "core/frame_reader.h"
#include "platform/browser_bridge.h"

#include <QHash>
#include <sys/types.h>

class QSocketNotifier;

namespace platform {

// The browser link on a local socket in the user's runtime folder (browserSocket::path).
// Only a peer of this same user is taken, and only when its parent process is a browser the
// program knows (the browser that started the host); every other peer is closed at once.
// Frames are read with the link's limit; a peer that passes it is closed, a message that is
// not one the browser may send is dropped.
class LocalBrowserBridge final : public BrowserBridge {
    Q_OBJECT
public:
    explicit LocalBrowserBridge(QObject *parent = nullptr);
    ~LocalBrowserBridge() override;

    // Listens at `path` (the runtime folder's socket when empty); false when it cannot.
    bool listen(const QString &path = QString());
    bool isListening() const override { return fd_ >= 0; }
    QString socketPath() const { return path_; }

    void send(int connection, const QJsonObject &message) override;
    bool browserRuns(qint64 pid) const override;

    // The desktop ID of the browser whose process is `pid`, judged by its program's file;
    // empty for any other process.
    static QString browserOfProcess(qint64 pid);
    // The parent of process `pid`, or 0.
    static qint64 parentOf(qint64 pid);

private:
    struct Peer {
        int fd = -1;
        QSocketNotifier *reading = nullptr;
        QSocketNotifier *writing = nullptr;
        browserLink::FrameReader in;
        QByteArray out;
        qint64 browserPid = 0;
    };

    void acceptPending();
    void readFrom(int connection);
    void writeTo(int connection);
    void drop(int connection);

    int fd_ = -1;
    QString path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    QSocketNotifier *acceptNotifier_ = nullptr;
    QHash<int, Peer *> peers_;
    int nextConnection_ = 1;
};

} // namespace platform
