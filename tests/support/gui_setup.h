#pragma once

#include <QString>

namespace testsupport {

// Prepares a widget test run like the program's start: the Vazirmatn faces (from
// "Fonts" beside the test binary, else from `fallbackFontDir`), the application-wide
// layout direction, locale and palette.
void prepareGui(const QString &fallbackFontDir);

// The folder the fonts were registered from.
QString fontDirectory();

} // namespace testsupport
