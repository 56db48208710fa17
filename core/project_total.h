#pragma once

#include <QString>
#include <QtGlobal>

// One project's totals in the chosen period.
struct ProjectTotal {
    QString name;
    double seconds = 0;
    qint64 sessions = 0;

    const QString &id() const { return name; }
    bool operator==(const ProjectTotal &) const = default;
};
