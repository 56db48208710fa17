#pragma once

#include "platform/browser_bridge.h"

#include <QJsonObject>
#include <QList>
#include <QSet>

namespace fakes {

// A browser link driven by hand: the test connects extensions, makes them say things and
// drops them, and reads what the program sent. Everything arrives at once, in the call.
class FakeBrowserBridge final : public platform::BrowserBridge {
    Q_OBJECT
public:
    struct Sent {
        int connection = 0;
        QJsonObject message;
        bool operator==(const Sent &) const = default;
    };
    QList<Sent> sent;
    // Browser processes that still run; a connection's browser runs until taken out.
    QSet<qint64> running;
    bool listening = true;

    void send(int connection, const QJsonObject &message) override { sent.append({connection, message}); }
    bool browserRuns(qint64 pid) const override { return running.contains(pid); }
    bool isListening() const override { return listening; }

    void connectExtension(int connection, const QString &browserID, qint64 pid)
    {
        running.insert(pid);
        emit connected(connection, browserID, pid);
    }
    void say(int connection, const QJsonObject &message) { emit received(connection, message); }
    void drop(int connection) { emit disconnected(connection); }

    // The last "list" request sent to `connection`, or -1.
    qint64 lastListRequest(int connection) const
    {
        for (qsizetype i = sent.size() - 1; i >= 0; --i)
            if (sent[i].connection == connection
                && sent[i].message.value(QLatin1String("type")) == QLatin1String("list"))
                return qint64(sent[i].message.value(QLatin1String("request")).toDouble());
        return -1;
    }
};

} // namespace fakes
