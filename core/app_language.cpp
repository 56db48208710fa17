#include "core/app_language.h"

namespace appLanguage {

const QList<AppLanguage> &allCases()
{
    static const QList<AppLanguage> cases{AppLanguage::persian, AppLanguage::english, AppLanguage::german};
    return cases;
}

QString rawValue(AppLanguage language)
{
    switch (language) {
    case AppLanguage::persian: return QStringLiteral("fa");
    case AppLanguage::english: return QStringLiteral("en");
    case AppLanguage::german: return QStringLiteral("de");
    }
    return QStringLiteral("fa");
}

std::optional<AppLanguage> fromRawValue(const QString &raw)
{
    for (AppLanguage l : allCases())
        if (rawValue(l) == raw)
            return l;
    return std::nullopt;
}

QString nativeName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::persian: return QStringLiteral("فارسی");
    case AppLanguage::english: return QStringLiteral("English");
    case AppLanguage::german: return QStringLiteral("Deutsch");
    }
    return {};
}

bool isRightToLeft(AppLanguage language) { return language == AppLanguage::persian; }

QString localeIdentifier(AppLanguage language)
{
    switch (language) {
    case AppLanguage::persian: return QStringLiteral("fa_IR");
    case AppLanguage::english: return QStringLiteral("en_GB");
    case AppLanguage::german: return QStringLiteral("de_DE");
    }
    return {};
}

} // namespace appLanguage
