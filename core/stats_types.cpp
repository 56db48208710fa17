/*
 * Maps periods to and from their raw text and compares project names under canonical equivalence.
 * Equality and order both go through the composed key, so names that are equal never sort as
 * different.
 */
#include "core/stats_types.h"

#include <algorithm>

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
    // Searching through rawValue keeps the texts in one place; a period missing from allCases
    // would not be read back.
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
    // UTF-16 units would misorder characters beyond U+FFFF: U+1F600 starts with the unit 0xD83D
    // and would sort before U+FF01. Whole code points put it after.
    const QList<uint> ua = ka.toUcs4();
    const QList<uint> ub = kb.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}
