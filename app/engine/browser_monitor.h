#pragma once

#include "app/engine/browser_result.h"
#include "core/browser_kind.h"
#include "core/browser_tab.h"
#include "core/clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

namespace platform {
class BrowserBridge;
class Workspace;
} // namespace platform

// Lists and blanks browser tabs through the program's browser extension, which each browser
// connects over the browser bridge. Never blocks: every answer arrives later on the main
// thread, and not at all once `context` is gone. A browser may run several copies of the
// extension (one per profile); a listing asks them all and gives their windows together,
// each window's id telling which copy it came from.
class BrowserMonitor : public QObject {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const BrowserResult &)>;
    using ReportCallback = std::function<void(BrowserKind, const QList<BrowserTab> &)>;
    // Waits `milliseconds`, then calls the function, unless `context` is gone by then.
    using Delay = std::function<void(int milliseconds, QObject *context, std::function<void()>)>;

    // How long an extension must stay gone while its browser runs before it counts as
    // removed: a browser that quits closes its extension first and goes a moment later.
    static constexpr double removalGraceSeconds = 5;

    // Without a bridge no browser ever answers. The workspace is only needed to start a
    // browser for the permission check.
    BrowserMonitor(platform::BrowserBridge *bridge, const Clock &clock, platform::Workspace *workspace = nullptr,
                   QObject *parent = nullptr);
    ~BrowserMonitor() override;

    void fetchTabs(BrowserKind kind, double timeoutSeconds, QObject *context, ResultCallback done);
    // Points the active tab of the window (an id from a listing of this browser) at
    // "about:blank" if it still shows `url`, the address the listing gave; nothing answers.
    // A tab that has moved on meanwhile keeps its new page.
    void blankTab(BrowserKind kind, const QString &windowID, const QString &url);
    // Lists the browser's tabs with a long time-out, which leaves time for a browser to come
    // up and its extension to connect; a browser that does not run is started first.
    void requestPermission(BrowserKind kind, QObject *context, ResultCallback done);
    // Whether an extension of this browser is connected now.
    bool isConnected(BrowserKind kind) const;
    // Whether any browser can reach the program at all.
    bool canListen() const;

    // Called with every listing an extension sends of its own accord, when a tab changes.
    ReportCallback onReport;
    // How the time-outs are taken (a single-shot timer by default).
    Delay delay;

private:
    struct Connection {
        BrowserKind kind;
        qint64 browserPid = 0;
    };
    struct Lost {
        qint64 browserPid = 0;
        Instant at = 0;
    };
    struct Request {
        BrowserKind kind;
        QObject *context = nullptr;
        QPointer<QObject> guard;
        ResultCallback done;
        QSet<int> waiting;
        QSet<int> answered;
        QList<BrowserTab> tabs;
    };

    void connected(int connection, const QString &browserID, qint64 browserPid);
    void received(int connection, const QJsonObject &message);
    void disconnected(int connection);
    void ask(qint64 request, int connection);
    void finish(qint64 request, const BrowserResult &result);
    bool removedWhileRunning(BrowserKind kind) const;
    static QList<BrowserTab> tabsOf(int connection, const QJsonObject &message);

    platform::BrowserBridge *bridge_;
    const Clock &clock_;
    platform::Workspace *workspace_;
    QHash<int, Connection> connections_;
    QHash<BrowserKind, QList<Lost>> lost_;
    QHash<qint64, Request> requests_;
    qint64 nextRequest_ = 1;
};
