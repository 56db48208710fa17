/*
 * Converts a DeepConfig to and from a JSON object; the key names must stay the same in both
 * directions.
 */
#include "core/deep_config.h"

#include "core/json_support.h"

#include <QJsonObject>

QJsonValue toJson(const DeepConfig &c)
{
    QJsonObject o;
    o.insert(QLatin1String("totalMinutes"), c.totalMinutes);
    o.insert(QLatin1String("breakEveryMinutes"), c.breakEveryMinutes);
    o.insert(QLatin1String("breakMinutes"), c.breakMinutes);
    return o;
}

bool fromJson(const QJsonValue &value, DeepConfig &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    DeepConfig c;
    if (!json::readInt64(o, QLatin1String("totalMinutes"), c.totalMinutes)
        || !json::readInt64(o, QLatin1String("breakEveryMinutes"), c.breakEveryMinutes)
        || !json::readInt64(o, QLatin1String("breakMinutes"), c.breakMinutes))
        return false;
    // Assigned only after all three reads succeed, so a failure leaves the caller's value as it
    // was.
    out = c;
    return true;
}
