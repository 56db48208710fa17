#pragma once

#include "core/app_language.h"

// Short names for the languages, for the tables of expected texts in the core tests.
namespace shortlanguages {

inline constexpr AppLanguage fa = AppLanguage::persian;
inline constexpr AppLanguage en = AppLanguage::english;
inline constexpr AppLanguage de = AppLanguage::german;

} // namespace shortlanguages
