#pragma once

#include "core/app_language.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <span>

// The quote sets, one per moment of a session. Persisted as the case name.
enum class QuoteCategory { urge, returning, rest, exit, finish };

// A set's texts in one language: constant data built into the program.
using QuoteTexts = std::span<const QStringView>;

// Hands out the next text of a set to be shown, in the language now shown.
using QuoteSource = std::function<QString(QuoteCategory)>;

namespace quoteCategory {

const QList<QuoteCategory> &allCases();
QString rawValue(QuoteCategory category);
// Exactly one of the five raw values, case-sensitive and untrimmed.
std::optional<QuoteCategory> fromRawValue(const QString &raw);

// Position i holds the same thought in every language, so stored positions survive a
// change of language. Never empty; copies and allocates nothing.
QuoteTexts sentences(QuoteCategory category, AppLanguage language);
// The Persian list.
QuoteTexts sentences(QuoteCategory category);
// The number of texts of a set, the same in every language.
qsizetype count(QuoteCategory category);

// A text of the tables as a QString that refers to the constant data without copying.
QString text(QStringView constantText);

} // namespace quoteCategory

// Equal categories hash equal to their raw values.
inline size_t qHash(QuoteCategory category, size_t seed = 0)
{
    return qHash(quoteCategory::rawValue(category), seed);
}
