#pragma once

#include "core/app_language.h"
#include "core/color_theme.h"

#include <QString>
#include <functional>

class AppData;
class QImage;
class QWidget;

namespace screenshots {

// Where screenshots go ($SORVANEL_SCREENSHOT_DIR); empty when none are wanted.
QString directory();

// Writes the picture to the path. A picture that is one flat colour, or that could not be
// written, shows nothing to look at: either fails the test that took it.
void keep(const QImage &picture, const QString &path);

// Saves the widget's current look as NAME.png; does nothing without a directory.
void save(QWidget *widget, const QString &name);

// Shows the widget in every language and every theme in turn (through Appearance, so
// the widget must update in place) and saves NAME-LANG-THEME.png for each. The
// Appearance is put back to Persian and dusk afterwards.
void saveAllLooks(QWidget *widget, const QString &name);

// Applies a language and a theme through the one writer of the appearance state.
void applyLook(AppLanguage language, ColorTheme theme);

// Lets every window finish the layouts that a change set off, however many passes the
// requests take, so a picture shows what a user would see.
void settle();

// As a user chooses them: written to the stored settings (which the settings page shows),
// then applied.
void applyLook(AppData &data, AppLanguage language, ColorTheme theme);

// saveAllLooks() for a widget whose pages show the stored settings, with `prepare` run
// before each picture (a menu sizes itself to its texts). The appearance and the stored
// settings are put back to Persian and dusk afterwards.
void saveAllLooks(QWidget *widget, const QString &name, AppData *data, const std::function<void()> &prepare = {});

} // namespace screenshots
