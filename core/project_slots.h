#pragma once

#include "core/session_record.h"

#include <QList>
#include <QString>
#include <optional>

// The five projects used first over a history own a chart colour each; every later
// project shares the "other" bucket.
class ProjectSlots {
public:
    static constexpr int maximum = 5;
    // A key, never shown: the views show the localized word for "other" in its place.
    static const QString otherName;

    ProjectSlots() = default;
    // Any order of records: the earliest start wins; equal starts keep the given order.
    explicit ProjectSlots(const QList<SessionRecord> &records);

    const QList<QString> &names() const { return names_; }
    std::optional<int> slot(const QString &name) const;

    bool operator==(const ProjectSlots &other) const;

private:
    QList<QString> names_;
    QList<QString> keys_; // composed forms of names_
};
