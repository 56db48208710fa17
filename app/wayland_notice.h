#pragma once

class QMessageBox;
class QSettings;
class QWidget;

// On a Wayland desktop the program controls only X11 windows. The user hears it once, in a
// message that does not block the program, and never again once it was shown.
// Returns the message shown, or nothing when it was shown before.
QMessageBox *showWaylandNoticeOnce(QSettings &settings, QWidget *parent = nullptr);
