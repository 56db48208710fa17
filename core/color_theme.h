#pragma once

#include <QList>
#include <QString>
#include <optional>

// The colour theme of every window. Persisted as "dusk", "dawn", "aurora".
enum class ColorTheme { dusk, dawn, aurora };

namespace colorTheme {

const QList<ColorTheme> &allCases();
QString rawValue(ColorTheme theme);
std::optional<ColorTheme> fromRawValue(const QString &raw);

} // namespace colorTheme
