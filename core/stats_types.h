#pragma once

#include <QList>
#include <QString>
#include <optional>

// The span of history the statistics look at.
enum class StatsPeriod { today, week, month, all };

namespace statsPeriod {
const QList<StatsPeriod> &allCases();
QString rawValue(StatsPeriod period);
// Exact match of the raw text (canonically equivalent forms count as equal).
std::optional<StatsPeriod> fromRawValue(const QString &raw);
} // namespace statsPeriod

// Project names compare as text under canonical equivalence: no trimming, no case folding.
namespace projectText {
// The composed form under which equivalent names become identical.
QString key(const QString &name);
bool equal(const QString &a, const QString &b);
// Order by Unicode scalar values of the composed forms; no locale rules.
bool less(const QString &a, const QString &b);
} // namespace projectText
