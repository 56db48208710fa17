#pragma once

#include "core/app_language.h"
#include "core/color_theme.h"

#include <QJsonValue>
#include <QString>

// Every user choice that is not part of a profile ("settings.json").
struct AppSettings {
    // Do Not Disturb: the user's own command lines, run when a session starts and ends while
    // the switch is on. The defaults switch the desktop's notification banners on GNOME.
    bool useFocusShortcuts = false;
    QString focusOnShortcut = QStringLiteral("gsettings set org.gnome.desktop.notifications show-banners false");
    QString focusOffShortcut = QStringLiteral("gsettings set org.gnome.desktop.notifications show-banners true");
    bool showFloatingTimer = true;
    bool showQuoteBackdrop = true;
    AppLanguage language = AppLanguage::persian;
    ColorTheme colorTheme = ColorTheme::dusk;
    bool lockPhoneToo = false;

    bool operator==(const AppSettings &) const = default;
};

QJsonValue toJson(const AppSettings &settings);
// Tolerant: missing or null keys keep their defaults and an unknown language or theme
// falls back to the default; only a wrong JSON type in another key fails. The placeholder
// names the commands had before they were commands read as today's defaults.
bool fromJson(const QJsonValue &value, AppSettings &out);
