#pragma once

#include "core/app_language.h"
#include "core/app_settings.h"
#include "core/color_theme.h"

#include <QObject>

// The shared holder of the current language and colour theme; every view reads it.
class Appearance : public QObject {
    Q_OBJECT
public:
    static Appearance &shared();

    AppLanguage language() const { return language_; }
    ColorTheme theme() const { return theme_; }

    // The only writer: copies the settings' language, then their theme. Unchanged
    // values notify nobody.
    void apply(const AppSettings &settings);

signals:
    void languageChanged(AppLanguage language);
    void themeChanged(ColorTheme theme);

private:
    Appearance() = default;
    AppLanguage language_ = AppLanguage::persian;
    ColorTheme theme_ = ColorTheme::dusk;
};
