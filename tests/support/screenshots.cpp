#include "tests/support/screenshots.h"

#include "app/ui/appearance.h"
#include "core/app_settings.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace screenshots {

QString directory() { return qEnvironmentVariable("SORVANEL_SCREENSHOT_DIR"); }

void save(QWidget *widget, const QString &name)
{
    const QString dir = directory();
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void applyLook(AppLanguage language, ColorTheme theme)
{
    AppSettings settings;
    settings.language = language;
    settings.colorTheme = theme;
    Appearance::shared().apply(settings);
    QApplication::processEvents();
}

void saveAllLooks(QWidget *widget, const QString &name)
{
    for (AppLanguage language : appLanguage::allCases())
        for (ColorTheme theme : colorTheme::allCases()) {
            applyLook(language, theme);
            save(widget, QStringLiteral("%1-%2-%3").arg(name, appLanguage::rawValue(language),
                                                        colorTheme::rawValue(theme)));
        }
    applyLook(AppLanguage::persian, ColorTheme::dusk);
}

} // namespace screenshots
