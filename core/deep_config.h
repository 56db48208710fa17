/*
 * Holds three lengths in whole minutes, with defaults, and declares their conversion to and from
 * JSON.
 */
#pragma once

#include <QJsonValue>
#include <QtGlobal>

struct DeepConfig {
    qint64 totalMinutes = 180;
    qint64 breakEveryMinutes = 60;
    qint64 breakMinutes = 5;

    bool operator==(const DeepConfig &) const = default;
};

QJsonValue toJson(const DeepConfig &config);
bool fromJson(const QJsonValue &value, DeepConfig &out);
