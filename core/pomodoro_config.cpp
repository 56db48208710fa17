/*
 * Writes the five pomodoro settings as a JSON object and reads them back under the same keys, so a
 * key changed on one side must change on the other.
 */
#include "core/pomodoro_config.h"

#include "core/json_support.h"

#include <QJsonObject>

QJsonValue toJson(const PomodoroConfig &c)
{
    QJsonObject o;
    o.insert(QLatin1String("workMinutes"), c.workMinutes);
    o.insert(QLatin1String("shortBreakMinutes"), c.shortBreakMinutes);
    o.insert(QLatin1String("longBreakMinutes"), c.longBreakMinutes);
    o.insert(QLatin1String("cyclesBeforeLongBreak"), c.cyclesBeforeLongBreak);
    o.insert(QLatin1String("totalCycles"), c.totalCycles);
    return o;
}

bool fromJson(const QJsonValue &value, PomodoroConfig &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    // Read into a local first: one missing or unreadable field refuses the whole object and leaves
    // out as it was, not half filled.
    PomodoroConfig c;
    if (!json::readInt64(o, QLatin1String("workMinutes"), c.workMinutes)
        || !json::readInt64(o, QLatin1String("shortBreakMinutes"), c.shortBreakMinutes)
        || !json::readInt64(o, QLatin1String("longBreakMinutes"), c.longBreakMinutes)
        || !json::readInt64(o, QLatin1String("cyclesBeforeLongBreak"), c.cyclesBeforeLongBreak)
        || !json::readInt64(o, QLatin1String("totalCycles"), c.totalCycles))
        return false;
    out = c;
    return true;
}
