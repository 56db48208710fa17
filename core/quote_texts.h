#pragma once

// The built-in quote tables, one translation unit per language. Every language has the
// same count per set and the same thought at the same position.

#include "core/quote_category.h"

namespace quoteTexts {

inline constexpr qsizetype urgeCount = 90;
inline constexpr qsizetype returningCount = 40;
inline constexpr qsizetype restCount = 30;
inline constexpr qsizetype exitCount = 20;
inline constexpr qsizetype finishCount = 20;

QuoteTexts persian(QuoteCategory category);
QuoteTexts english(QuoteCategory category);
QuoteTexts german(QuoteCategory category);

} // namespace quoteTexts
