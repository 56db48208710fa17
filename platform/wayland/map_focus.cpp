#include "platform/wayland/map_focus.h"

#include <QElapsedTimer>

namespace platform {

MapFocus::MapFocus(Now now) : now_(std::move(now))
{
    if (!now_)
        now_ = [] {
            static QElapsedTimer clock = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            return clock.elapsed();
        };
}

bool MapFocus::report(quint64 window, bool activated, bool appearedLater)
{
    auto it = entries_.find(window);
    if (it == entries_.end()) {
        Entry e;
        e.firstSeen = now_();
        e.appearedLater = appearedLater;
        it = entries_.insert(window, e);
    }
    Entry &e = *it;
    const qint64 now = now_();
    const bool given = e.appearedLater && activated && !e.settled && now - e.firstSeen < kSpanMs;
    if (given)
        e.givenAt = now;
    e.givenAtMap = given || (e.givenAtMap && activated);
    e.settled = e.settled || activated;
    return given;
}

void MapFocus::settle(quint64 window)
{
    const auto it = entries_.find(window);
    if (it == entries_.end())
        return;
    it->settled = true;
}

bool MapFocus::holdsMapFocus(quint64 window) const
{
    const auto it = entries_.constFind(window);
    return it != entries_.constEnd() && it->givenAtMap && now_() - it->givenAt < kSpanMs;
}

void MapFocus::forget(quint64 window)
{
    entries_.remove(window);
}

void MapFocus::keepOnly(const QSet<quint64> &windows)
{
    for (auto it = entries_.begin(); it != entries_.end();)
        it = windows.contains(it.key()) ? std::next(it) : entries_.erase(it);
}

void MapFocus::clear()
{
    entries_.clear();
}

} // namespace platform
