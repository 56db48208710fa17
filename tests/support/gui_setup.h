#pragma once

#include <QString>

namespace testsupport {

// Prepares a widget test run like the program's start: the Vazirmatn faces (from
// "Fonts" beside the test binary, else from `fallbackFontDir`), the application-wide
// layout direction, locale and palette.
void prepareGui(const QString &fallbackFontDir);

// The folder the fonts were registered from.
QString fontDirectory();

// Whether the desktop asks for less motion, as the widgets see it; off unless a test says so.
void setReducedMotion(bool reduced);

} // namespace testsupport
