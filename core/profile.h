#pragma once

#include "core/schedule.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// An application allowed in a profile; `bundleID` is its desktop-file ID.
struct AllowedApp {
    QString bundleID;
    QString name;

    const QString &id() const { return bundleID; }
    bool operator==(const AllowedApp &) const = default;
};

enum class SessionMode { pomodoro, deep };

namespace sessionMode {
const QList<SessionMode> &allCases();
QString rawValue(SessionMode mode);
std::optional<SessionMode> fromRawValue(const QString &raw);
// How long the emergency exit makes the user wait before a session may end early.
double exitWaitSeconds(SessionMode mode);
} // namespace sessionMode

struct PomodoroConfig {
    qint64 workMinutes = 25;
    qint64 shortBreakMinutes = 5;
    qint64 longBreakMinutes = 15;
    qint64 cyclesBeforeLongBreak = 4;
    qint64 totalCycles = 4;

    bool operator==(const PomodoroConfig &) const = default;
};

struct DeepConfig {
    qint64 totalMinutes = 180;
    qint64 breakEveryMinutes = 60;
    qint64 breakMinutes = 5;

    bool operator==(const DeepConfig &) const = default;
};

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

QJsonValue toJson(const AllowedApp &app);
bool fromJson(const QJsonValue &value, AllowedApp &out);
QJsonValue toJson(const PomodoroConfig &config);
bool fromJson(const QJsonValue &value, PomodoroConfig &out);
QJsonValue toJson(const DeepConfig &config);
bool fromJson(const QJsonValue &value, DeepConfig &out);
QJsonValue toJson(const Profile &profile);
bool fromJson(const QJsonValue &value, Profile &out);
