#pragma once

#include "platform/workspace.h"

class QMessageBox;
class QSettings;
class QWidget;

// On a Wayland desktop the program may reach less than every window: only the X11 ones where
// the compositor offers no way to the rest, or nothing of other programs while its Shell
// extension waits for the next login or is off. The user hears each once, in a message that
// does not block the program, and never again once it was shown.
// Returns the message shown, or nothing when it was shown before or there is nothing to tell.
QMessageBox *showReachNoticeOnce(QSettings &settings, platform::Workspace::Reach reach, QWidget *parent = nullptr);
// The notice for a desktop where only X11 windows are controlled.
QMessageBox *showWaylandNoticeOnce(QSettings &settings, QWidget *parent = nullptr);
