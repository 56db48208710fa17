#pragma once

#include <QString>

// Outside text (names, goals, thoughts) must never be read as markup or mnemonics.
namespace plainText {

// The text for a button or action label: every '&' doubled, so none becomes a mnemonic.
QString forButton(const QString &text);
// What a button label shows: "&&" as '&', a lone mnemonic marker dropped.
QString shownFromButton(const QString &label);

} // namespace plainText
