/*
 * Builds one session in each mode from the default plans, both starting at the same instant, and
 * supplies a JSON parser and a write-then-read check that reports failure through a gtest
 * expectation.
 */
#pragma once

// Sample sessions and JSON helpers shared by the tests of the persisted records.

#include "core/active_session.h"
#include "core/json_support.h"
#include "core/schedule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <gtest/gtest.h>

namespace recordSamples {

// Text that does not parse comes back as an empty object, so a mistyped literal looks like "{}".
inline QJsonValue parse(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

template <class T>
T roundTrip(const T &value)
{
    T back;
    EXPECT_TRUE(fromJson(toJson(value), back));
    return back;
}

// The fraction .125 is exact in binary, so equality checks need no tolerance.
inline constexpr Instant T0 = 780'000'000.125;

inline ActiveSession pomodoroSession()
{
    return ActiveSession(QStringLiteral("Work"), SessionMode::pomodoro, QStringLiteral("write"), T0,
                         Schedule::pomodoro(PomodoroConfig()), {QStringLiteral("code")}, {});
}

inline ActiveSession deepSession()
{
    return ActiveSession(QStringLiteral("Lang"), SessionMode::deep, QString(), T0, Schedule::deep(DeepConfig()), {},
                         {});
}

} // namespace recordSamples
