#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace platform {

// Starting the program again is how a user brings a running copy back. The running copy
// listens on a socket in its owner-only data folder; a second start asks it to show
// itself and then ends, leaving every file as it was.
class ReopenChannel : public QObject {
    Q_OBJECT
public:
    explicit ReopenChannel(const QString &socketPath, QObject *parent = nullptr);
    ~ReopenChannel() override;

    // For the copy that holds the instance lock: a socket left by a copy that died is
    // replaced. False when the socket cannot be made (reopening then does nothing).
    bool listen();
    bool isListening() const;

    // For a second start: true when the running copy received the request.
    static bool ask(const QString &socketPath, int timeoutMs = 1000);

signals:
    void reopenRequested();

private:
    QString path_;
    QLocalServer *server_ = nullptr;
};

} // namespace platform
