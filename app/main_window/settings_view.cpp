/*
 * Builds the settings page once, in the constructor, as a single column of sections inside a page
 * that fills the widget. Theme, language and phone lock are wired through bindings: the getter
 * reads the stored settings and the setter passes a small edit to editSettings. Changed settings
 * come back through settingsChanged, which refreshes the theme picker and the language bar. Titles
 * take a separate path, through refreshTexts.
 */
#include "app/main_window/settings_view.h"

#include "app/app_data.h"
#include "app/main_window/display_settings_rows.h"
#include "app/main_window/do_not_disturb_rows.h"
#include "app/main_window/edit_settings.h"
#include "app/main_window/theme_picker.h"
#include "app/phone/phone_section.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/card.h"
#include "app/ui/page.h"
#include "app/ui/segmented_bar.h"

#include <QVBoxLayout>

SettingsView::SettingsView(AppData &data, QWidget *parent) : QWidget(parent), data_(data)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    // The getter reads data_ on each call instead of keeping a copy, so refresh() can pick up a
    // theme set elsewhere. The edit assigns colorTheme alone and leaves the other fields as they
    // were.
    themePicker_ = new ThemePicker(Binding<ColorTheme>{
        [this] { return data_.settings().colorTheme; },
        [this](const ColorTheme &theme) { editSettings(data_, [theme](AppSettings &s) { s.colorTheme = theme; }); }});
    themeCard_ = new Card(QString(), 14, themePicker_, content);
    column->addWidget(themeCard_);

    // Each language is named in itself, the same in every interface language.
    languageBar_ = SegmentedBar::make<AppLanguage>(
        appLanguage::allCases(),
        Binding<AppLanguage>{[this] { return data_.settings().language; },
                             [this](const AppLanguage &language) {
                                 editSettings(data_, [language](AppSettings &s) { s.language = language; });
                             }},
        [](const AppLanguage &language) { return appLanguage::nativeName(language); });
    languageCard_ = new Card(QString(), 14, languageBar_, content);
    column->addWidget(languageCard_);

    phoneSection_ = new PhoneSection(
        data_.phoneLink(),
        Binding<bool>{[this] { return data_.settings().lockPhoneToo; },
                      [this](const bool &on) { editSettings(data_, [on](AppSettings &s) { s.lockPhoneToo = on; }); }},
        content);
    column->addWidget(phoneSection_);

    displayRows_ = new DisplaySettingsRows(data_);
    displayCard_ = new Card(QString(), 14, displayRows_, content);
    column->addWidget(displayCard_);

    doNotDisturbRows_ = new DoNotDisturbRows(data_);
    doNotDisturbCard_ = new Card(QString(), 14, doNotDisturbRows_, content);
    column->addWidget(doNotDisturbCard_);

    // Page and cards start with empty titles; the refreshTexts call that ends the constructor
    // fills them in.
    page_ = new Page(QString(), QString(), content, nullptr, this);
    layout->addWidget(page_);

    // The tiles and the bar show the stored values, whoever changed them.
    connect(&data_, &AppData::settingsChanged, this, [this] {
        themePicker_->refresh();
        languageBar_->refresh();
    });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &SettingsView::refreshTexts);
    AppLayout::apply(this);
    refreshTexts();
}

// Runs at the end of construction and again on each language change. It dereferences the page and
// four cards, so they must all exist before the first call. The phone section gets no title here.
void SettingsView::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    page_->setTitle(s.tabSettings);
    page_->setSubtitle(s.settingsSubtitle);
    themeCard_->setTitle(s.colorThemeLabel);
    languageCard_->setTitle(s.languageLabel);
    displayCard_->setTitle(s.displayHeading);
    doNotDisturbCard_->setTitle(s.doNotDisturbHeading);
}
