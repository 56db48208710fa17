/*
 * Holds the minutes and cycle counts of one timed plan, compared field by field, with a JSON form
 * whose reader reports failure through its result.
 */
#pragma once

#include <QJsonValue>
#include <QtGlobal>

struct PomodoroConfig {
    qint64 workMinutes = 25;
    qint64 shortBreakMinutes = 5;
    qint64 longBreakMinutes = 15;
    qint64 cyclesBeforeLongBreak = 4;
    qint64 totalCycles = 4;

    bool operator==(const PomodoroConfig &) const = default;
};

QJsonValue toJson(const PomodoroConfig &config);
bool fromJson(const QJsonValue &value, PomodoroConfig &out);
