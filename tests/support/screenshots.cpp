/*
 * Puts the application in a chosen language and theme and saves pictures of a widget in that look.
 * saveAllLooks pairs every language with every theme, and each pair goes through applyLook, save
 * and keep. When no folder is named nothing is written, but the looks are still applied and laid
 * out. The look is shared by the whole application, so saveAllLooks ends on Persian and dusk,
 * whatever was set before.
 */
#include "tests/support/screenshots.h"

#include "app/app_data.h"
#include "app/ui/appearance.h"
#include "core/app_settings.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace screenshots {

QString directory()
{
    return qEnvironmentVariable("SORVANEL_SCREENSHOT_DIR");
}

namespace {

bool isFlat(const QImage &picture)
{
    // With 32 bits a pixel, each scan line can be read as an array of QRgb.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

} // namespace

void keep(const QImage &picture, const QString &path)
{
    // The null test must come first, since isFlat reads the pixel at (0, 0).
    if (picture.isNull() || isFlat(picture)) {
        // Records the failure without ending the test, so the remaining looks are still saved.
        ADD_FAILURE() << "nothing to see in " << path.toStdString() << ": " << picture.width() << "x"
                      << picture.height() << " of one colour";
        return;
    }
    if (!picture.save(path))
        ADD_FAILURE() << "could not write " << path.toStdString();
}

void save(QWidget *widget, const QString &name)
{
    settle();
    const QString dir = directory();
    if (dir.isEmpty())
        return;
    if (!widget) {
        ADD_FAILURE() << "no widget for " << name.toStdString();
        return;
    }
    QDir().mkpath(dir);
    QApplication::processEvents();
    keep(widget->grab().toImage(), QDir(dir).filePath(name + QStringLiteral(".png")));
}

void applyLook(AppLanguage language, ColorTheme theme)
{
    // Starts from default settings, so whatever else was applied before is reset.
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
    // Starts from the stored settings, so only the language and theme change.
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
            // Runs once the look is set, so its changes are made in that look; save settles the
            // layout again before the grab.
            if (prepare)
                prepare();
            save(widget,
                 QStringLiteral("%1-%2-%3").arg(name, appLanguage::rawValue(language), colorTheme::rawValue(theme)));
        }
    look(AppLanguage::persian, ColorTheme::dusk);
}

void saveAllLooks(QWidget *widget, const QString &name)
{
    for (AppLanguage language : appLanguage::allCases())
        for (ColorTheme theme : colorTheme::allCases()) {
            applyLook(language, theme);
            save(widget,
                 QStringLiteral("%1-%2-%3").arg(name, appLanguage::rawValue(language), colorTheme::rawValue(theme)));
        }
    applyLook(AppLanguage::persian, ColorTheme::dusk);
}

} // namespace screenshots
