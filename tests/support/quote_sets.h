#pragma once

#include "app/ui/appearance.h"
#include "core/quote_category.h"

#include <QString>
#include <optional>

namespace testsupport {

// The set a quote text belongs to in the current language; nothing when none.
inline std::optional<QuoteCategory> quoteSetOf(const QString &text)
{
    const AppLanguage language = Appearance::shared().language();
    for (QuoteCategory c : quoteCategory::allCases())
        for (QStringView t : quoteCategory::sentences(c, language))
            if (t == text)
                return c;
    return std::nullopt;
}

} // namespace testsupport
