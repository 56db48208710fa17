#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

namespace platform {

// What the program keeps of a window it took off the screen because the window manager would
// not minimise it. The window manager forgets a withdrawn window's states and desktop, so they
// are put back before the window is mapped again; kept on the window itself, so that a later
// process of the program finds the window (out of the window manager's client list) and can
// still give it back.
struct WithdrawnMark {
    // Its _NET_WM_STATE when it was taken off, less what only a shown window has.
    QList<quint32> states;
    // Its _NET_WM_DESKTOP; nothing when it had none.
    std::optional<quint32> desktop;

    bool operator==(const WithdrawnMark &) const = default;
};

// The mark as the 32-bit values of a window property, and back (nothing when they are not a mark).
QList<quint32> withdrawnMarkValues(const WithdrawnMark &mark);
std::optional<WithdrawnMark> withdrawnMarkFromValues(const QList<quint32> &values);

// The states a window is mapped again with: the ones it had, without the hidden and focused
// states (the window manager sets those itself, and a hidden one would come back minimised).
QList<quint32> statesToKeep(const QList<quint32> &states, const QList<quint32> &dropped);

} // namespace platform
