#pragma once

#include <QHash>
#include <QSet>
#include <QtGlobal>
#include <functional>

namespace platform {

// Which keyboard focus a compositor gave a window by itself as the window mapped. Compositors
// give a new window the keyboard once its client has answered, which on a busy machine can be
// a good while after the window first showed, even after the program asked to hide it: that
// focus is nobody's reach. A window counts as new only when it appeared after the backend's
// first listing, and only its first focus within a short span of appearing, before the
// compositor has shown it hidden, is the compositor's; every later one is told as usual. The
// gift holds for a span too: a window the user goes on working in is in front by their choice.
class MapFocus {
public:
    // Milliseconds on a monotonic clock.
    using Now = std::function<qint64()>;
    // A span starts at a window's first report (or at the gift) and is over kSpanMs later:
    // its last moment is the millisecond before.
    static constexpr qint64 kSpanMs = 3000;

    explicit MapFocus(Now now = {});

    // A report of the window as the compositor tells it: whether it holds the keyboard, whether
    // it is hidden (minimised or taken off the screen), and whether it appeared after the
    // first listing. The first report of a window starts its span. Answers whether the keyboard
    // it holds is the compositor's gift at its map, so that its activation is not told.
    bool report(quint64 window, bool activated, bool hidden, bool appearedLater);
    // Whether the window holds the keyboard only because it mapped, within the span.
    bool holdsMapFocus(quint64 window) const;
    void forget(quint64 window);
    // Forgets every window but these.
    void keepOnly(const QSet<quint64> &windows);
    void clear();

private:
    struct Entry {
        qint64 firstSeen = 0;
        bool appearedLater = false;
        // Activated or seen hidden since it appeared: no later focus of it is a gift.
        bool settled = false;
        bool givenAtMap = false;
        qint64 givenAt = 0;
    };
    Now now_;
    QHash<quint64, Entry> entries_;
};

} // namespace platform
