#include "platform/wayland/toplevel_book.h"

#include <algorithm>

namespace platform {

QString bundleIDForAppId(const QString &appId)
{
    QString id = appId.trimmed();
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

ToplevelBook::ToplevelBook(qint32 ownPid, QString ownAppId) : ownPid_(ownPid), ownAppId_(std::move(ownAppId)) {}

QString ToplevelBook::groupKey(const ToplevelFacts &facts) const
{
    if (facts.pid > 0)
        return QStringLiteral("pid:") + QString::number(facts.pid);
    return QStringLiteral("id:") + bundleIDForAppId(facts.appId);
}

qint32 ToplevelBook::pidFor(const QString &key) const
{
    if (key.startsWith(QLatin1String("pid:")))
        return key.mid(4).toInt();
    return standIns_.value(key, 0);
}

bool ToplevelBook::groupHidden(const QString &key) const
{
    bool any = false;
    for (const Window &w : windows_) {
        if (groupKey(w.facts) != key)
            continue;
        any = true;
        if (!w.facts.minimised && !w.withdrawn)
            return false;
    }
    return any;
}

RunningApp ToplevelBook::appFor(const QString &key) const
{
    RunningApp app;
    app.pid = pidFor(key);
    const Window *first = nullptr;
    for (const Window &w : windows_) {
        if (groupKey(w.facts) == key && (!first || w.order < first->order))
            first = &w;
    }
    if (first) {
        app.bundleID = bundleIDForAppId(first->facts.appId);
        app.name = first->facts.title;
        app.isThisProgram = (app.pid > 0 && app.pid == ownPid_)
                            || (!ownAppId_.isEmpty() && app.bundleID.compare(ownAppId_, Qt::CaseInsensitive) == 0);
    }
    app.isHidden = groupHidden(key);
    return app;
}

ToplevelBook::Notices ToplevelBook::report(quint64 window, const ToplevelFacts &facts)
{
    Notices notices;
    const auto found = windows_.constFind(window);
    const bool isNew = found == windows_.constEnd();
    const QString key = groupKey(facts);
    const bool groupKnown =
        std::any_of(windows_.cbegin(), windows_.cend(), [&](const Window &w) { return groupKey(w.facts) == key; });
    const bool wasHidden = groupKnown && groupHidden(key);
    const bool wasActive = !isNew && found->facts.activated;
    if (!groupKnown && !standIns_.contains(key) && facts.pid <= 0)
        standIns_.insert(key, nextStandIn_--);

    Window &w = windows_[window];
    if (isNew)
        w.order = nextOrder_++;
    // A window the user brings back in sight is no longer the backend's to keep away.
    if (facts.activated)
        w.withdrawn = false;
    w.facts = facts;
    // Only one window is active at a time, whatever order the compositor reports in.
    if (facts.activated) {
        for (auto it = windows_.begin(); it != windows_.end(); ++it)
            if (it.key() != window)
                it->facts.activated = false;
    }

    const RunningApp app = appFor(key);
    if (!groupKnown)
        notices.launched.append(app);
    else if (wasHidden && !app.isHidden)
        notices.shown.append(app);
    if (facts.activated && !wasActive)
        notices.activated.append(app);
    return notices;
}

void ToplevelBook::remove(quint64 window)
{
    const auto found = windows_.constFind(window);
    if (found == windows_.constEnd())
        return;
    const QString key = groupKey(found->facts);
    windows_.erase(found);
    const bool groupLeft =
        std::any_of(windows_.cbegin(), windows_.cend(), [&](const Window &w) { return groupKey(w.facts) == key; });
    if (!groupLeft)
        standIns_.remove(key);
}

void ToplevelBook::setWithdrawn(quint64 window, bool withdrawn)
{
    const auto found = windows_.find(window);
    if (found != windows_.end())
        found->withdrawn = withdrawn;
}

QList<RunningApp> ToplevelBook::applications() const
{
    // Applications in the order their first window appeared.
    QList<std::pair<qint64, QString>> firsts;
    QHash<QString, qint64> seen;
    for (const Window &w : windows_) {
        const QString key = groupKey(w.facts);
        const auto at = seen.find(key);
        if (at == seen.end())
            seen.insert(key, w.order);
        else if (w.order < *at)
            *at = w.order;
    }
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        firsts.append({it.value(), it.key()});
    std::sort(firsts.begin(), firsts.end());
    QList<RunningApp> apps;
    apps.reserve(firsts.size());
    for (const auto &[order, key] : firsts)
        apps.append(appFor(key));
    return apps;
}

std::optional<RunningApp> ToplevelBook::frontmost() const
{
    for (const Window &w : windows_) {
        if (w.facts.activated && !w.facts.minimised && !w.withdrawn)
            return appFor(groupKey(w.facts));
    }
    return std::nullopt;
}

QList<quint64> ToplevelBook::windowsOf(qint32 pid) const
{
    QList<std::pair<qint64, quint64>> found;
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
        if (pidFor(groupKey(it->facts)) == pid)
            found.append({it->order, it.key()});
    }
    std::sort(found.begin(), found.end());
    QList<quint64> ids;
    for (const auto &[order, id] : found)
        ids.append(id);
    return ids;
}

std::optional<ToplevelFacts> ToplevelBook::facts(quint64 window) const
{
    const auto found = windows_.constFind(window);
    if (found == windows_.constEnd())
        return std::nullopt;
    return found->facts;
}

bool ToplevelBook::isWithdrawn(quint64 window) const
{
    const auto found = windows_.constFind(window);
    return found != windows_.constEnd() && found->withdrawn;
}

std::optional<RunningApp> ToplevelBook::applicationOf(quint64 window) const
{
    const auto found = windows_.constFind(window);
    if (found == windows_.constEnd())
        return std::nullopt;
    return appFor(groupKey(found->facts));
}

} // namespace platform
