#pragma once

class QWidget;

// Fills a rounded rectangle of the theme's raised colour, the surface of cards and tiles.
void paintRaised(QWidget *widget, double radius);
