#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace platform {

// The program's end of the browser link: each running copy of the program's browser
// extension reaches it through the native-messaging host, as one connection. Messages come
// and go already read strictly (core/browser_link.h); everything is delivered later on the
// main thread.
class BrowserBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BrowserBridge() override = default;

    // Queues a message for the extension behind `connection`; nothing for a connection gone.
    virtual void send(int connection, const QJsonObject &message) = 0;
    // Whether the browser process `pid` that a connection came from still runs.
    virtual bool browserRuns(qint64 pid) const = 0;
    // Whether the bridge listens at all (a program without one hears no browser).
    virtual bool isListening() const { return true; }

signals:
    // A host of this user connected for the browser with the given desktop ID and process.
    void connected(int connection, const QString &browserID, qint64 browserPid);
    void received(int connection, const QJsonObject &message);
    void disconnected(int connection);
};

} // namespace platform
