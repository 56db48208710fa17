#pragma once

#include <QRect>

class QScreen;

namespace platform {

// The part of a screen the desktop leaves to windows: the screen without the desktop's panels
// (and the program's own strip). With several monitors the toolkit's available geometry is
// the whole monitor, so the desktop's own word is read: its work area of each monitor where
// it publishes one, else the bands the panels keep that fall on this monitor. The toolkit's
// available geometry with one monitor or without an X display.
QRect workArea(const QScreen *screen);

} // namespace platform
