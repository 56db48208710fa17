#pragma once

#include <QColor>

// The palette of one colour theme.
struct ThemeColors {
    bool isDark = true;
    QColor base;
    QColor glowA;
    QColor glowB;
    QColor ink;     // primary text, selected chip fill
    QColor inverse; // text on an ink fill
    QColor muted;   // secondary text
    QColor accent;
    QColor accent2;    // second stop of the accent gradient
    QColor onAccent;   // text and marks on the accent gradient
    QColor raised;     // card surfaces
    QColor accentSoft; // soft fills
    QColor line;       // hairlines and the edges of cards
    QColor outline;    // the edges of controls: at least 3:1 against the page and the cards
    QColor notice;
    QColor nsInk;   // ink for text drawn by the text field
    QColor nsMuted; // muted for the text field's placeholder

    bool operator==(const ThemeColors &) const = default;
};
