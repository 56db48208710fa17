/*
 * Converts an allowed application to and from a JSON object with two string fields, filling `out`
 * only when both were read, so a failed read leaves it unchanged.
 */
#include "core/allowed_app.h"

#include "core/json_support.h"

#include <QJsonObject>

QJsonValue toJson(const AllowedApp &app)
{
    QJsonObject o;
    o.insert(QLatin1String("bundleID"), app.bundleID);
    o.insert(QLatin1String("name"), app.name);
    return o;
}

bool fromJson(const QJsonValue &value, AllowedApp &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    AllowedApp app;
    if (!json::readString(o, QLatin1String("bundleID"), app.bundleID)
        || !json::readString(o, QLatin1String("name"), app.name))
        return false;
    out = app;
    return true;
}
