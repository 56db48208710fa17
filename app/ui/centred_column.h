#pragma once

class QVBoxLayout;
class QWidget;

// A column of readable width centred in `parent`, both ways. Widgets added to the returned
// layout take the column's full width, so long texts wrap instead of being cut.
QVBoxLayout *centredColumn(QWidget *parent, int maxWidth, int spacing);
