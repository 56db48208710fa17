#pragma once

#include <QList>
#include <QString>
#include <optional>

// The language of the whole interface. Persisted as "fa", "en", "de".
enum class AppLanguage { persian, english, german };

namespace appLanguage {

const QList<AppLanguage> &allCases();
QString rawValue(AppLanguage language);
std::optional<AppLanguage> fromRawValue(const QString &raw);
QString nativeName(AppLanguage language);
bool isRightToLeft(AppLanguage language);
QString localeIdentifier(AppLanguage language);

} // namespace appLanguage
