#include "app/ui/qt_translations.h"

#include "app/ui/appearance.h"
#include "core/app_settings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

void showLanguage(AppLanguage language)
{
    AppSettings settings;
    settings.language = language;
    Appearance::shared().apply(settings);
}

QString copyAction() { return QCoreApplication::translate("QLineEdit", "&Copy"); }

} // namespace

// The text fields' own context menu follows the program's language, and switches with it.
TEST(QtTranslations, FollowTheLanguageAtOnce)
{
    const AppLanguage before = Appearance::shared().language();
    showLanguage(AppLanguage::english);
    QtTranslations translations;
    EXPECT_FALSE(translations.isLoaded());
    EXPECT_EQ(copyAction(), QStringLiteral("&Copy"));

    showLanguage(AppLanguage::german);
    ASSERT_TRUE(translations.isLoaded()) << "the packaged Qt translations are missing";
    EXPECT_EQ(copyAction(), QStringLiteral("&Kopieren"));

    showLanguage(AppLanguage::persian);
    EXPECT_TRUE(translations.isLoaded());
    EXPECT_NE(copyAction(), QStringLiteral("&Copy"));
    EXPECT_NE(copyAction(), QStringLiteral("&Kopieren"));

    showLanguage(AppLanguage::english);
    EXPECT_FALSE(translations.isLoaded());
    EXPECT_EQ(copyAction(), QStringLiteral("&Copy"));
    showLanguage(before);
}
