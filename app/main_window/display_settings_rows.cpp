/*
 * Ties two switches to the stored settings in both directions: a flip is written through
 * editSettings, and settingsChanged brings the stored values back through refreshValues. Texts
 * take a separate path, filled by refreshTexts at the end of construction and again on each
 * language change.
 */
#include "app/main_window/display_settings_rows.h"

#include "app/app_data.h"
#include "app/main_window/edit_settings.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_toggle.h"
#include "app/ui/appearance.h"
#include "app/ui/hairline.h"
#include "app/ui/setting_row.h"

#include <QVBoxLayout>

DisplaySettingsRows::DisplaySettingsRows(AppData &data, QWidget *parent) : QWidget(parent), data_(data)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // The label and the row's title stay empty until refreshTexts fills them, so the wording is
    // set in one place.
    backdrop_ = new AppToggle(QString(), data_.settings().showQuoteBackdrop);
    backdropRow_ = new SettingRow(QStringLiteral("text.quote"), QString(), std::nullopt, backdrop_, this);
    column->addWidget(backdropRow_);
    column->addWidget(new Hairline(this));
    floatingTimer_ = new AppToggle(QString(), data_.settings().showFloatingTimer);
    floatingTimerRow_ = new SettingRow(QStringLiteral("clock.fill"), QString(), std::nullopt, floatingTimer_, this);
    column->addWidget(floatingTimerRow_);

    // The edit changes one field of a copy of the current settings, so flipping one switch leaves
    // the other's stored value alone.
    connect(backdrop_, &AppToggle::isOnChanged, this,
            [this](bool on) { editSettings(data_, [on](AppSettings &s) { s.showQuoteBackdrop = on; }); });
    connect(floatingTimer_, &AppToggle::isOnChanged, this,
            [this](bool on) { editSettings(data_, [on](AppSettings &s) { s.showFloatingTimer = on; }); });
    connect(&data_, &AppData::settingsChanged, this, &DisplaySettingsRows::refreshValues);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &DisplaySettingsRows::refreshTexts);
    refreshTexts();
}

void DisplaySettingsRows::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    backdropRow_->setTitle(s.showBackdrop);
    backdrop_->setLabel(s.showBackdrop);
    floatingTimerRow_->setTitle(s.showFloatingTimer);
    floatingTimer_->setLabel(s.showFloatingTimer);
}

void DisplaySettingsRows::refreshValues()
{
    // Signals are blocked while the value is shown; otherwise a settings change would come back as
    // another edit.
    showSettingOn(backdrop_, data_.settings().showQuoteBackdrop);
    showSettingOn(floatingTimer_, data_.settings().showFloatingTimer);
}
