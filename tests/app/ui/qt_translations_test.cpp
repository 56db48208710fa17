#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/qt_translations.h"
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

QString copyAction()
{
    return QCoreApplication::translate("QLineEdit", "&Copy");
}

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

// The program's Edit menu names each action with the word the text fields' own context
// menu uses, so a reader never sees two words for one action.
TEST(QtTranslations, TheEditMenuUsesTheContextMenusWords)
{
    const AppLanguage before = Appearance::shared().language();
    QtTranslations translations;
    const auto contextMenu = [](const char *source) {
        return QCoreApplication::translate("QLineEdit", source).remove(QLatin1Char('&'));
    };
    for (AppLanguage language : appLanguage::allCases()) {
        showLanguage(language);
        SCOPED_TRACE(AppStrings::current().languageLabel.toStdString());
        const AppStrings &s = AppStrings::current();
        EXPECT_EQ(s.menuUndo, contextMenu("&Undo"));
        EXPECT_EQ(s.menuCut, contextMenu("Cu&t"));
        EXPECT_EQ(s.menuCopy, contextMenu("&Copy"));
        EXPECT_EQ(s.menuPaste, contextMenu("&Paste"));
        EXPECT_EQ(s.menuSelectAll, contextMenu("Select All"));
    }
    showLanguage(before);
}
