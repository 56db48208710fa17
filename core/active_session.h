#pragma once

#include "core/instant.h"
#include "core/profile.h"
#include "core/schedule_status.h"
#include "core/segment.h"

#include <QJsonValue>
#include <QStringList>
#include <QUuid>

// The running session exactly as it is saved to "active-session.json". No timer state is
// kept: where the session stands is computed from `startedAt`, `segments` and the time.
struct ActiveSession {
    QUuid id;
    QString profileName;
    SessionMode mode = SessionMode::pomodoro;
    QString intent;
    Instant startedAt = 0;
    QList<Segment> segments;
    QStringList allowedBundleIDs;
    QStringList allowedDomains;
    qint64 attempts = 0;
    qint64 returns = 0;
    QStringList hiddenBundleIDs;

    ActiveSession() = default;
    ActiveSession(const QString &profileName, SessionMode mode, const QString &intent, Instant startedAt,
                  const QList<Segment> &segments, const QStringList &allowedBundleIDs,
                  const QStringList &allowedDomains);

    Instant plannedEnd() const;
    double exitWaitSeconds() const { return sessionMode::exitWaitSeconds(mode); }
    ScheduleStatus status(Instant at) const;
    bool isAllWorkDone(Instant at) const;
    // Share of the whole plan still ahead at that moment, 0 to 1; breaks count like work.
    double remainingFraction(Instant at) const;

    bool operator==(const ActiveSession &) const = default;
};

QJsonValue toJson(const ActiveSession &session);
bool fromJson(const QJsonValue &value, ActiveSession &out);
