/*
 * Names the quote sets for storage and routes a set and a language to its table. The reverse
 * lookup compares against rawValue for each entry of allCases, so a set missing from that list
 * could be written but not read back.
 */
#include "core/quote_category.h"

#include "core/quote_texts.h"

namespace quoteCategory {

const QList<QuoteCategory> &allCases()
{
    static const QList<QuoteCategory> cases{QuoteCategory::urge, QuoteCategory::returning, QuoteCategory::rest,
                                            QuoteCategory::exit, QuoteCategory::finish};
    return cases;
}

QString rawValue(QuoteCategory category)
{
    switch (category) {
    case QuoteCategory::urge: return QStringLiteral("urge");
    case QuoteCategory::returning: return QStringLiteral("returning");
    case QuoteCategory::rest: return QStringLiteral("rest");
    case QuoteCategory::exit: return QStringLiteral("exit");
    case QuoteCategory::finish: return QStringLiteral("finish");
    }
    // Reached only by a value outside the enumeration; the tables' fallback in German is the urge
    // set as well.
    return QStringLiteral("urge");
}

std::optional<QuoteCategory> fromRawValue(const QString &raw)
{
    for (QuoteCategory c : allCases())
        if (rawValue(c) == raw)
            return c;
    return std::nullopt;
}

QuoteTexts sentences(QuoteCategory category, AppLanguage language)
{
    switch (language) {
    case AppLanguage::persian: return quoteTexts::persian(category);
    case AppLanguage::english: return quoteTexts::english(category);
    case AppLanguage::german: return quoteTexts::german(category);
    }
    // An unlisted language value falls back to Persian, so callers still get a list.
    return quoteTexts::persian(category);
}

QuoteTexts sentences(QuoteCategory category)
{
    return quoteTexts::persian(category);
}

qsizetype count(QuoteCategory category)
{
    switch (category) {
    case QuoteCategory::urge: return quoteTexts::urgeCount;
    case QuoteCategory::returning: return quoteTexts::returningCount;
    case QuoteCategory::rest: return quoteTexts::restCount;
    case QuoteCategory::exit: return quoteTexts::exitCount;
    case QuoteCategory::finish: return quoteTexts::finishCount;
    }
    return 0;
}

QString text(QStringView constantText)
{
    // The string borrows the characters, so the view must point to data that outlives it and its
    // copies. The literals in the tables do; a view into a temporary string would not.
    return QString::fromRawData(constantText.constData(), constantText.size());
}

} // namespace quoteCategory
