/*
 * Keeps owner_ at the window that holds the tray selection and tells when it changes between none
 * and some. The constructor listens on the root, looks up the owner and reads what is queued; from
 * then on the socket notifier drives readEvents, which calls findOwner when an event concerns the
 * selection or its owner. Without a connection c_ stays null and no tray is reported.
 */
#include "platform/x11/x11_tray_watch.h"

#include "platform/x11/x11_atoms.h"
#include "platform/x11/xcb_reply.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>

namespace platform {

X11TrayWatch::X11TrayWatch(QObject *parent) : QObject(parent)
{
    if (!toolkitConnection())
        return;
    int screenNumber = 0;
    c_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    root_ = screens.data->root;
    selection_ = atom(c_, QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber)).constData());
    manager_ = atom(c_, "MANAGER");
    // A new tray announces itself to the root window's listeners of structure changes.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Listening starts before the first findOwner, so a tray that takes the selection in between
    // is still noticed.
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11TrayWatch::readEvents);
    findOwner();
    // The round trips in findOwner may have moved events into xcb's queue, where the notifier
    // cannot see them.
    readEvents();
}

X11TrayWatch::~X11TrayWatch()
{
    // As a child it would be deleted only after this body, when the descriptor it watches is
    // already closed.
    delete notifier_;
    if (c_)
        xcb_disconnect(c_);
}

void X11TrayWatch::findOwner()
{
    const XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr));
    xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    if (owner != XCB_WINDOW_NONE && owner != owner_) {
        // Its end comes as a destroy event; a window already gone fails here.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const XcbReply<xcb_generic_error_t> error(
            xcb_request_check(c_, xcb_change_window_attributes_checked(c_, owner, XCB_CW_EVENT_MASK, &mask)));
        if (error)
            owner = XCB_WINDOW_NONE;
    }
    const bool had = hasTray();
    owner_ = owner;
    // One tray replacing another within a single look changes owner_ but emits nothing. owner_ is
    // set first, so receivers asking hasTray() get the new answer.
    if (had != hasTray())
        emit trayChanged(hasTray());
}

void X11TrayWatch::readEvents()
{
    if (!c_ || xcb_connection_has_error(c_))
        return;
    // Asking for the owner may queue further events: read until none is left.
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c_)}) {
        // The top bit marks events sent by a client, as MANAGER messages are: 161 becomes 33,
        // XCB_CLIENT_MESSAGE.
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
            if (message->type == manager_ && message->format == 32 && message->data.data32[1] == selection_)
                findOwner();
            break;
        }
        // An earlier owner is still being listened to, so its end must not count against the
        // present one.
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t *>(event.get())->window == owner_)
                findOwner();
            break;
        default: break;
        }
    }
}

} // namespace platform
