/*
 * Converts a withdrawn window's mark to a flat list of numbers and back, and filters the states
 * worth keeping. The leading value decides how the rest is read, so writer and parser must change
 * together.
 */
#include "platform/x11/withdrawn_mark.h"

namespace platform {

namespace {
// The first value says the form, and whether a desktop follows.
constexpr quint32 kWithoutDesktop = 0x51570000;
constexpr quint32 kWithDesktop = 0x51570001;
} // namespace

QList<quint32> withdrawnMarkValues(const WithdrawnMark &mark)
{
    QList<quint32> values;
    // Desktop 2 with states a and b becomes [kWithDesktop, 2, a, b]; without a desktop it is
    // [kWithoutDesktop, a, b].
    values.append(mark.desktop ? kWithDesktop : kWithoutDesktop);
    if (mark.desktop)
        values.append(*mark.desktop);
    values.append(mark.states);
    return values;
}

std::optional<WithdrawnMark> withdrawnMarkFromValues(const QList<quint32> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    WithdrawnMark mark;
    if (values.first() == kWithDesktop) {
        // A form that promises a desktop but ends there is rejected; an empty state list is
        // accepted.
        if (values.size() < 2)
            return std::nullopt;
        mark.desktop = values[1];
        mark.states = values.mid(2);
    } else if (values.first() == kWithoutDesktop) {
        mark.states = values.mid(1);
    } else {
        return std::nullopt;
    }
    return mark;
}

// Keeps the first occurrence of each state, in order: [5, 7, 5, 9] with 7 dropped gives [5, 9].
QList<quint32> statesToKeep(const QList<quint32> &states, const QList<quint32> &dropped)
{
    QList<quint32> out;
    for (quint32 s : states)
        if (!dropped.contains(s) && !out.contains(s))
            out.append(s);
    return out;
}

} // namespace platform
