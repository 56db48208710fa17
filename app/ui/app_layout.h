#pragma once

#include "core/app_language.h"

#include <QLocale>
#include <Qt>

class QWidget;

// Layout direction and locale of the current language: Persian right to left with
// fa_IR, English en_GB and German de_DE, both left to right.
class AppLayout {
public:
    AppLayout() = delete;

    static Qt::LayoutDirection direction(AppLanguage language);
    static QLocale locale(AppLanguage language);

    // Application-wide: sets the direction of every window and the default locale now
    // and again on every language change. Called once at start.
    static void install();

    // For a separately hosted widget tree whose root must carry the values itself (a
    // window built before install(), a popup): sets them now and follows the language.
    static void apply(QWidget *root);
};
