#include "core/stats_types.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <vector>

const QList<StatsPeriod> &statsPeriod::allCases()
{
    static const QList<StatsPeriod> cases{StatsPeriod::today, StatsPeriod::week, StatsPeriod::month, StatsPeriod::all};
    return cases;
}

QString statsPeriod::rawValue(StatsPeriod period)
{
    switch (period) {
    case StatsPeriod::today: return QStringLiteral("today");
    case StatsPeriod::week: return QStringLiteral("week");
    case StatsPeriod::month: return QStringLiteral("month");
    case StatsPeriod::all: return QStringLiteral("all");
    }
    return {};
}

std::optional<StatsPeriod> statsPeriod::fromRawValue(const QString &raw)
{
    for (StatsPeriod p : allCases())
        if (projectText::equal(rawValue(p), raw))
            return p;
    return std::nullopt;
}

QString projectText::key(const QString &name)
{
    // Text below U+0300 holds no combining mark and no character that composes, so it is
    // already in composed form; most names take this path.
    for (QChar c : name)
        if (c.unicode() >= 0x300)
            return name.normalized(QString::NormalizationForm_C);
    return name;
}

bool projectText::equal(const QString &a, const QString &b)
{
    return a == b || key(a) == key(b);
}

bool projectText::less(const QString &a, const QString &b)
{
    const QString ka = key(a);
    const QString kb = key(b);
    const QList<uint> ua = ka.toUcs4();
    const QList<uint> ub = kb.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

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

QString DaySegment::id() const
{
    const double unixSeconds = instant::toUnixSeconds(day);
    QString text = QString::number(unixSeconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text + QLatin1Char('-') + project;
}
