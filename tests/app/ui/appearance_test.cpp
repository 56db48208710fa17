/*
 * Checks which signals the shared Appearance sends when settings are applied, and in what order.
 * The object outlives a test, so the fixture puts Persian and dusk in place both before and after,
 * and expectations count from that look. A test attaches its listeners first, then calls apply,
 * then compares the signals with the getters.
 */
#include "app/ui/appearance.h"
#include "tests/support/screenshots.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

TEST_F(AppearanceTest, ApplyingUnchangedSettingsNotifiesNobody)
{
    Appearance &a = Appearance::shared();
    QSignalSpy language(&a, &Appearance::languageChanged);
    QSignalSpy theme(&a, &Appearance::themeChanged);
    // Untouched settings have to equal the look from SetUp, or the first apply would already
    // notify.
    AppSettings settings;
    settings.useFocusShortcuts = true; // other settings are not the appearance's business
    a.apply(settings);
    a.apply(settings);
    EXPECT_EQ(language.count(), 0);
    EXPECT_EQ(theme.count(), 0);
}

TEST_F(AppearanceTest, ANewThemeAloneNotifiesOnlyThemeReaders)
{
    Appearance &a = Appearance::shared();
    QSignalSpy language(&a, &Appearance::languageChanged);
    QSignalSpy theme(&a, &Appearance::themeChanged);
    AppSettings settings;
    settings.colorTheme = ColorTheme::aurora;
    a.apply(settings);
    EXPECT_EQ(language.count(), 0);
    // An assertion that stops the test, because the next line reads the first recorded signal.
    ASSERT_EQ(theme.count(), 1);
    EXPECT_EQ(theme.at(0).at(0).value<ColorTheme>(), ColorTheme::aurora);
    EXPECT_EQ(a.theme(), ColorTheme::aurora);
    EXPECT_EQ(a.language(), AppLanguage::persian);
}

TEST_F(AppearanceTest, LanguageIsAppliedBeforeTheTheme)
{
    Appearance &a = Appearance::shared();
    QStringList order;
    auto c1 = QObject::connect(&a, &Appearance::languageChanged, [&](AppLanguage l) {
        order << QStringLiteral("language");
        // A language reader already sees the new language but still the old theme.
        EXPECT_EQ(l, AppLanguage::german);
        EXPECT_EQ(a.theme(), ColorTheme::dusk);
    });
    auto c2 = QObject::connect(&a, &Appearance::themeChanged, [&] { order << QStringLiteral("theme"); });
    AppSettings settings;
    settings.language = AppLanguage::german;
    settings.colorTheme = ColorTheme::dawn;
    a.apply(settings);
    // The lambdas hold references to locals of this test, while the object they listen to lives
    // on, so both connections must end here.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    EXPECT_EQ(order, (QStringList{QStringLiteral("language"), QStringLiteral("theme")}));
}

} // namespace
