#pragma once

#include "core/app_language.h"
#include "core/color_theme.h"

#include <QJsonValue>
#include <QString>

// Every user choice that is not part of a profile ("settings.json").
struct AppSettings {
    bool useFocusShortcuts = false;
    QString focusOnShortcut = QStringLiteral("Sorvanel On");
    QString focusOffShortcut = QStringLiteral("Sorvanel Off");
    bool showFloatingTimer = true;
    bool showQuoteBackdrop = true;
    AppLanguage language = AppLanguage::persian;
    ColorTheme colorTheme = ColorTheme::dusk;
    bool lockPhoneToo = false;

    bool operator==(const AppSettings &) const = default;
};

QJsonValue toJson(const AppSettings &settings);
// Tolerant: missing or null keys keep their defaults and an unknown language or theme
// falls back to the default; only a wrong JSON type in another key fails.
bool fromJson(const QJsonValue &value, AppSettings &out);
