#include "core/project_slots.h"

#include "core/stats_types.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <vector>

const QString ProjectSlots::otherName = QStringLiteral("\u0628\u0642\u06CC\u0647");

ProjectSlots::ProjectSlots(const QList<SessionRecord> &records)
{
    // Sorting indices keeps the records where they are; the history is long.
    std::vector<qsizetype> order(std::size_t(records.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return records[a].startedAt < records[b].startedAt; });
    // Every distinct name is collected even though only five are kept: the walk is cheap
    // and the rule reads plainly. Raw names seen before skip the composition.
    QHash<QString, bool> seenRaw;
    for (qsizetype i : order) {
        const QString &name = records[i].profileName;
        if (seenRaw.contains(name))
            continue;
        seenRaw.insert(name, true);
        if (names_.size() >= maximum)
            continue;
        const QString k = projectText::key(name);
        if (keys_.contains(k))
            continue;
        names_.append(name);
        keys_.append(k);
    }
}

std::optional<int> ProjectSlots::slot(const QString &name) const
{
    const qsizetype i = keys_.indexOf(projectText::key(name));
    if (i < 0)
        return std::nullopt;
    return int(i);
}

bool ProjectSlots::operator==(const ProjectSlots &other) const
{
    return keys_ == other.keys_;
}
