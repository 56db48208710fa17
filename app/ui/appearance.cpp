/*
 * The instance is never destroyed at exit; each value is stored before its signal, so slots read
 * the new one.
 */
#include "app/ui/appearance.h"

Appearance &Appearance::shared()
{
    static Appearance *instance = new Appearance;
    return *instance;
}

void Appearance::apply(const AppSettings &settings)
{
    if (language_ != settings.language) {
        language_ = settings.language;
        emit languageChanged(language_);
    }
    if (theme_ != settings.colorTheme) {
        theme_ = settings.colorTheme;
        emit themeChanged(theme_);
    }
}
