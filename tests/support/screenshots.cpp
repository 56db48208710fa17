#include "tests/support/screenshots.h"

#include "app/app_data.h"
#include "app/ui/appearance.h"
#include "core/app_settings.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPixmap>
#include <QWidget>

namespace screenshots {

QString directory() { return qEnvironmentVariable("SORVANEL_SCREENSHOT_DIR"); }

void save(QWidget *widget, const QString &name)
{
    settle();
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
    settle();
}

void settle()
{
    // A wrapped label that grows asks its parent again, and that one its own: a few passes
    // reach the window; none of them waits.
    for (int pass = 0; pass < 6; ++pass) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

void applyLook(AppData &data, AppLanguage language, ColorTheme theme)
{
    AppSettings settings = data.settings();
    settings.language = language;
    settings.colorTheme = theme;
    data.setSettings(settings);
    Appearance::shared().apply(settings);
    settle();
}

void saveAllLooks(QWidget *widget, const QString &name, AppData *data, const std::function<void()> &prepare)
{
    const auto look = [data](AppLanguage language, ColorTheme theme) {
        data ? applyLook(*data, language, theme) : applyLook(language, theme);
    };
    for (AppLanguage language : appLanguage::allCases())
        for (ColorTheme theme : colorTheme::allCases()) {
            look(language, theme);
            if (prepare)
                prepare();
            save(widget, QStringLiteral("%1-%2-%3").arg(name, appLanguage::rawValue(language),
                                                        colorTheme::rawValue(theme)));
        }
    look(AppLanguage::persian, ColorTheme::dusk);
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
