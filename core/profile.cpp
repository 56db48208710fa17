/*
 * Converts a profile and its session mode to stored JSON and back, and derives the session plan
 * from the timings. A profile carries both timing sets at once; the mode decides which one reaches
 * Schedule, so switching modes loses no settings. The mode is stored by name, so rawValue and
 * fromRawValue have to agree on the spelling.
 */
#include "core/profile.h"

#include "core/allowed_app.h"
#include "core/deep_config.h"
#include "core/json_support.h"
#include "core/pomodoro_config.h"
#include "core/schedule.h"
#include "core/segment.h"

#include <QJsonObject>

namespace sessionMode {

const QList<SessionMode> &allCases()
{
    static const QList<SessionMode> cases{SessionMode::pomodoro, SessionMode::deep};
    return cases;
}

QString rawValue(SessionMode mode)
{
    return mode == SessionMode::deep ? QStringLiteral("deep") : QStringLiteral("pomodoro");
}

std::optional<SessionMode> fromRawValue(const QString &raw)
{
    if (raw == QLatin1String("pomodoro"))
        return SessionMode::pomodoro;
    if (raw == QLatin1String("deep"))
        return SessionMode::deep;
    return std::nullopt;
}

double exitWaitSeconds(SessionMode mode)
{
    return mode == SessionMode::deep ? 180.0 : 60.0;
}

} // namespace sessionMode

// Each call draws a fresh identifier, whereas a default-constructed profile has a null one until
// fromJson fills it.
Profile::Profile(const QString &name, SessionMode mode) : id(QUuid::createUuid()), name(name), mode(mode) {}

bool Profile::hasDefaultTimings() const
{
    return pomodoro == PomodoroConfig() && deep == DeepConfig();
}

// Resets both timing sets, not just the one in use, because hasDefaultTimings compares both.
void Profile::resetTimings()
{
    pomodoro = PomodoroConfig();
    deep = DeepConfig();
}

QList<Segment> Profile::segments() const
{
    return mode == SessionMode::deep ? Schedule::deep(deep) : Schedule::pomodoro(pomodoro);
}

QJsonValue toJson(const Profile &p)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), json::uuidText(p.id));
    o.insert(QLatin1String("name"), p.name);
    QJsonArray apps;
    for (const AllowedApp &a : p.allowedApps)
        apps.append(toJson(a));
    o.insert(QLatin1String("allowedApps"), apps);
    o.insert(QLatin1String("allowedDomains"), json::stringArray(p.allowedDomains));
    o.insert(QLatin1String("mode"), sessionMode::rawValue(p.mode));
    o.insert(QLatin1String("pomodoro"), toJson(p.pomodoro));
    o.insert(QLatin1String("deep"), toJson(p.deep));
    return o;
}

bool fromJson(const QJsonValue &value, Profile &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    // Parsing fills a local profile, so a failure at any field leaves the caller's object as it
    // was.
    Profile p;
    QString mode;
    if (!json::readUuid(o, QLatin1String("id"), p.id) || !json::readString(o, QLatin1String("name"), p.name)
        || !json::readArray<AllowedApp>(o, QLatin1String("allowedApps"), p.allowedApps,
                                        [](const QJsonValue &v, AllowedApp &a) { return fromJson(v, a); })
        || !json::readStringList(o, QLatin1String("allowedDomains"), p.allowedDomains)
        || !json::readString(o, QLatin1String("mode"), mode)
        || !fromJson(o.value(QLatin1String("pomodoro")), p.pomodoro)
        || !fromJson(o.value(QLatin1String("deep")), p.deep))
        return false;
    // An unknown name rejects the whole profile instead of falling back to a mode: "Deep" fails,
    // since the comparison is case-sensitive.
    const auto m = sessionMode::fromRawValue(mode);
    if (!m)
        return false;
    p.mode = *m;
    out = p;
    return true;
}
