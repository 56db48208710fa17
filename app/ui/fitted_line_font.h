#pragma once

#include "app/ui/app_fonts.h"

#include <QFont>
#include <QString>

// The face at the largest whole size, from `points` down to `least` of it, at which the
// text fits the width on one line; the smallest of them when none does.
QFont fittedLineFont(const QString &text, double width, AppFontFace face, double points, double least);
