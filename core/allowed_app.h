#pragma once

#include <QJsonValue>
#include <QString>

// An application allowed in a profile; `bundleID` is its desktop-file ID.
struct AllowedApp {
    QString bundleID;
    QString name;

    const QString &id() const { return bundleID; }
    bool operator==(const AllowedApp &) const = default;
};

QJsonValue toJson(const AllowedApp &app);
bool fromJson(const QJsonValue &value, AllowedApp &out);
