/*
 * Keeps a table of connected extension copies and a table of open listing requests, and matches
 * the bridge's messages to them. fetchTabs stores a request and asks each live copy of that
 * browser; received gathers the answers until no copy is awaited, and the time-out ends what is
 * left. Copies that connect meanwhile are asked too, and copies that leave are noted with the
 * time, which later tells a removed extension from a browser that quit. Requests end through
 * finish, which takes them out of the table, so a later answer or time-out finds nothing to do.
 */
#include "app/engine/browser_monitor.h"

#include "app/engine/browser_result.h"
#include "core/browser_link.h"
#include "core/browser_tab.h"
#include "platform/browser_bridge.h"
#include "platform/workspace.h"

#include <QJsonObject>
#include <QTimer>

namespace {

// Time-out of a read that waits for a browser to come up and its extension to connect.
constexpr double kPermissionReadTimeout = 90;

} // namespace

BrowserMonitor::BrowserMonitor(platform::BrowserBridge *bridge, const Clock &clock, platform::Workspace *workspace,
                               QObject *parent)
    : QObject(parent), bridge_(bridge), clock_(clock), workspace_(workspace)
{
    delay = [](int milliseconds, QObject *context, std::function<void()> then) {
        QTimer::singleShot(milliseconds, context, std::move(then));
    };
    if (!bridge_)
        return;
    connect(bridge_, &platform::BrowserBridge::connected, this, &BrowserMonitor::connected);
    connect(bridge_, &platform::BrowserBridge::received, this, &BrowserMonitor::received);
    connect(bridge_, &platform::BrowserBridge::disconnected, this, &BrowserMonitor::disconnected);
}

BrowserMonitor::~BrowserMonitor() = default;

bool BrowserMonitor::canListen() const
{
    return bridge_ && bridge_->isListening();
}

bool BrowserMonitor::isConnected(BrowserKind kind) const
{
    for (const Connection &c : connections_)
        if (c.kind == kind)
            return true;
    return false;
}

// One lost copy is enough, once its grace has passed and its browser process still runs. With a
// copy lost at 100, a call at 103 gives false, and one at 105 gives true if the process is alive.
bool BrowserMonitor::removedWhileRunning(BrowserKind kind) const
{
    if (!bridge_)
        return false;
    for (const Lost &l : lost_.value(kind))
        if (clock_.now() - l.at >= removalGraceSeconds && bridge_->browserRuns(l.browserPid))
            return true;
    return false;
}

// The request is stored before anything is sent, because ask and received look it up by number.
// The delays use the monitor as their context, not the caller's, so they never run on a destroyed
// monitor; finish checks the caller's context itself.
void BrowserMonitor::fetchTabs(BrowserKind kind, double timeoutSeconds, QObject *context, ResultCallback done)
{
    const qint64 id = nextRequest_++;
    Request r{kind, context, QPointer<QObject>(context), std::move(done), {}, {}, {}};
    requests_.insert(id, std::move(r));
    QList<int> live;
    for (auto it = connections_.cbegin(); it != connections_.cend(); ++it)
        if (it->kind == kind)
            live.append(it.key());
    // A removed copy counts only while no other copy of this browser is connected; otherwise the
    // connected ones answer.
    if (live.isEmpty() && removedWhileRunning(kind)) {
        // Answered from the event loop, as every answer is.
        delay(0, this, [this, id] { finish(id, BrowserResult::denied()); });
        return;
    }
    for (int connection : live)
        ask(id, connection);
    // Without a connection the request waits for one until its time is up.
    delay(int(timeoutSeconds * 1000), this, [this, id] {
        // The request is usually gone by now, as the time-out is not cancelled when the answers
        // come first.
        const auto it = requests_.constFind(id);
        if (it == requests_.cend())
            return;
        // Copies that answered count; one that stayed silent does not hold them back.
        if (!it->answered.isEmpty())
            finish(id, BrowserResult::withTabs(it->tabs));
        else
            finish(id, BrowserResult::noAnswer());
    });
}

void BrowserMonitor::ask(qint64 request, int connection)
{
    // The connection is marked as awaited before the message goes out, since received drops
    // answers from connections it does not await. The number must be in the table already:
    // operator[] would add an empty request for an unknown one.
    requests_[request].waiting.insert(connection);
    bridge_->send(connection, {{QStringLiteral("type"), QStringLiteral("list")}, {QStringLiteral("request"), request}});
}

void BrowserMonitor::finish(qint64 request, const BrowserResult &result)
{
    const auto it = requests_.find(request);
    if (it == requests_.end())
        return;
    // Taken out of the table before the callback runs, so the callback may start another listing,
    // and the same request cannot be answered twice.
    Request r = std::move(*it);
    requests_.erase(it);
    // A null context means the caller asked for no guard. A context that was given but has since
    // been destroyed drops the answer.
    if (r.context && r.guard.isNull())
        return;
    if (r.done)
        r.done(result);
}

void BrowserMonitor::blankTab(BrowserKind kind, const QString &windowID, const QString &url)
{
    // "CONNECTION:WINDOW", as the listing gave it.
    const qsizetype colon = windowID.indexOf(QLatin1Char(':'));
    bool okConnection = false;
    bool okWindow = false;
    const int connection = windowID.left(colon).toInt(&okConnection);
    const qint64 window = windowID.mid(colon + 1).toLongLong(&okWindow);
    // "3:42" is window 42 of connection 3. The colon needs its own test: without one, left(-1) and
    // mid(0) both give the whole text, so "42" would pass as connection 42 and window 42.
    if (colon < 0 || !okConnection || !okWindow || window < 0)
        return;
    const auto it = connections_.constFind(connection);
    // The copy may have disconnected since the listing, and an id from another browser's listing
    // must not reach this one.
    if (it == connections_.cend() || it->kind != kind || !bridge_)
        return;
    bridge_->send(connection, {{QStringLiteral("type"), QStringLiteral("blank")},
                               {QStringLiteral("window"), window},
                               {QStringLiteral("url"), url}});
}

void BrowserMonitor::requestPermission(BrowserKind kind, QObject *context, ResultCallback done)
{
    const QString id = browserKind::bundleID(kind);
    // If the browser cannot be found, nothing is started and the listing still runs its course. A
    // browser started here is asked once its extension connects, as connected passes waiting
    // requests on.
    if (workspace_ && workspace_->runningApplications(id).isEmpty() && workspace_->locate(id))
        workspace_->open(id);
    fetchTabs(kind, kPermissionReadTimeout, context, std::move(done));
}

void BrowserMonitor::connected(int connection, const QString &browserID, qint64 browserPid)
{
    const std::optional<BrowserKind> kind = browserKind::fromBundleID(browserID);
    // A browser of no known kind never enters the table, so received and disconnected ignore its
    // connection from then on.
    if (!kind)
        return;
    connections_.insert(connection, {*kind, browserPid});
    // A copy that comes back is no longer missing.
    QList<Lost> &lost = lost_[*kind];
    lost.removeIf([browserPid](const Lost &l) { return l.browserPid == browserPid; });
    // Requests of this browser that wait hear from the newcomer too.
    QList<qint64> waiting;
    // The numbers are gathered first because ask changes requests_, which must not happen during
    // the iteration.
    for (auto it = requests_.cbegin(); it != requests_.cend(); ++it)
        if (it->kind == *kind)
            waiting.append(it.key());
    for (qint64 request : waiting)
        ask(request, connection);
}

QList<BrowserTab> BrowserMonitor::tabsOf(int connection, const QJsonObject &message)
{
    QList<BrowserTab> tabs;
    for (const browserLink::ReportedWindow &w : browserLink::windowsOf(message))
        tabs.append({QString::number(connection) + QLatin1Char(':') + QString::number(w.id), w.url, w.front});
    return tabs;
}

void BrowserMonitor::received(int connection, const QJsonObject &message)
{
    const auto c = connections_.constFind(connection);
    if (c == connections_.cend())
        return;
    const BrowserKind kind = c->kind;
    const QList<BrowserTab> tabs = tabsOf(connection, message);
    // A message without a request number is a report the extension sent unasked; it goes to
    // onReport and touches no request.
    if (!message.contains(QLatin1String("request"))) {
        if (onReport)
            onReport(kind, tabs);
        return;
    }
    const qint64 request = qint64(message.value(QLatin1String("request")).toDouble());
    const auto it = requests_.find(request);
    // Drops answers that come after the request ended, from a browser of another kind, or a second
    // time from the same copy, so no window is listed twice.
    if (it == requests_.end() || it->kind != kind || !it->waiting.contains(connection))
        return;
    it->waiting.remove(connection);
    it->answered.insert(connection);
    it->tabs += tabs;
    if (it->waiting.isEmpty())
        finish(request, BrowserResult::withTabs(it->tabs));
}

void BrowserMonitor::disconnected(int connection)
{
    const auto c = connections_.constFind(connection);
    if (c == connections_.cend())
        return;
    const Connection gone = *c;
    connections_.erase(c);
    lost_[gone.kind].append({gone.browserPid, clock_.now()});
    // A request that waited only for this copy ends with what the others gave.
    QList<qint64> complete;
    // A request nobody has answered yet stays open, so a copy that connects before the time-out
    // can still answer it. With copies 1 and 2 asked and 1 answered, losing 2 ends the request
    // with the tabs of 1.
    for (auto it = requests_.begin(); it != requests_.end(); ++it)
        if (it->waiting.remove(connection) && it->waiting.isEmpty() && !it->answered.isEmpty())
            complete.append(it.key());
    // Finished after the loop, as finish erases from requests_ and its callback may add to it.
    for (qint64 request : complete)
        finish(request, BrowserResult::withTabs(requests_.value(request).tabs));
}
