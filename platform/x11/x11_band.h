#pragma once

class QWidget;

namespace platform {

// Makes a window along the screen's top edge a panel of the desktop: the window manager
// keeps the band from the top edge down to the window's bottom, across the window's width,
// clear of other windows (maximised ones included) and out of the work area. Again after
// each move; before the first showing it also takes the window for a dock. Quiet without
// an X display.
void reserveTopBand(QWidget *window);
// Gives the band back to the other windows.
void releaseBand(QWidget *window);

} // namespace platform
