#pragma once

#include <QObject>
#include <xcb/xcb.h>

class QSocketNotifier;

namespace platform {

// Follows the desktop's system tray as it comes and goes: the owner of the screen's tray
// selection, announced by its MANAGER message on the root window when it takes the selection,
// and gone when its window is destroyed. Works on a connection of its own, so its choice of
// events leaves the toolkit's alone. Sees no tray without an X display.
class X11TrayWatch : public QObject {
    Q_OBJECT
public:
    explicit X11TrayWatch(QObject *parent = nullptr);
    ~X11TrayWatch() override;

    bool hasTray() const { return owner_ != XCB_WINDOW_NONE; }

signals:
    // A tray came or went.
    void trayChanged(bool hasTray);

private:
    void readEvents();
    // Asks who owns the selection now and watches that window for its end.
    void findOwner();

    xcb_connection_t *c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t manager_ = XCB_ATOM_NONE;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace platform
