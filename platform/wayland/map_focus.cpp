/*
 * Keeps one entry per window and judges from its successive reports whether the focus it holds
 * came with its mapping. report() moves the entry on, while holdsMapFocus() only reads it against
 * the clock. An entry stays until forget(), keepOnly() or clear() drops it.
 */
#include "platform/wayland/map_focus.h"

#include <chrono>

namespace platform {

MapFocus::MapFocus(Now now) : now_(std::move(now))
{
    if (!now_)
        now_ = [] {
            using namespace std::chrono;
            return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        };
}

bool MapFocus::report(quint64 window, bool activated, bool hidden, bool appearedLater)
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
    if (hidden) {
        e.settled = true;
        e.givenAtMap = false;
        return false;
    }
    // With a first report at 1000, a first focus told at 3999 is a gift, one told at 4000 is not.
    if (e.appearedLater && activated && !e.settled && now - e.firstSeen < kSpanMs) {
        e.givenAt = now;
        e.givenAtMap = true;
    } else {
        // Further reports of held focus leave givenAt alone, so they never prolong the gift;
        // losing the focus ends it for good.
        e.givenAtMap = e.givenAtMap && activated;
    }
    e.settled = e.settled || activated;
    return holdsMapFocus(window);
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
