#pragma once

#include "core/allowed_app.h"
#include "core/deep_config.h"
#include "core/pomodoro_config.h"
#include "core/segment.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

enum class SessionMode { pomodoro, deep };

namespace sessionMode {
const QList<SessionMode> &allCases();
QString rawValue(SessionMode mode);
std::optional<SessionMode> fromRawValue(const QString &raw);
// How long the emergency exit makes the user wait before a session may end early.
double exitWaitSeconds(SessionMode mode);
} // namespace sessionMode

// One kind of work: what stays allowed and how the session is timed.
struct Profile {
    QUuid id;
    QString name;
    QList<AllowedApp> allowedApps;
    QStringList allowedDomains;
    SessionMode mode = SessionMode::pomodoro;
    PomodoroConfig pomodoro;
    DeepConfig deep;

    Profile() = default;
    Profile(const QString &name, SessionMode mode);

    bool hasDefaultTimings() const;
    void resetTimings();
    // The plan of the profile's mode, built anew on each call.
    QList<Segment> segments() const;

    bool operator==(const Profile &) const = default;
};

QJsonValue toJson(const Profile &profile);
bool fromJson(const QJsonValue &value, Profile &out);
