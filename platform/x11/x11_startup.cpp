/*
 * Reads the time out of a start-up id, probes whether a display opens, and ends a start by sending
 * client messages to the root window. activateForStartup puts the id on the window, broadcasts the
 * end of the start, then asks for activation with the time startupTimestamp finds. No state is
 * kept between calls, and a connection opened here is closed before its function returns.
 */
#include "platform/x11/x11_startup.h"

#include "platform/x11/x11_atoms.h"

#include <QRegularExpression>
#include <cstring>
#include <xcb/xcb.h>

namespace platform {

namespace {

// A start-up notification message travels as 20-byte pieces of 8-bit client messages,
// the first typed _BEGIN, the rest plain, ending with its NUL.
void broadcast(xcb_connection_t *c, xcb_window_t root, xcb_window_t from, const QByteArray &message)
{
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    QByteArray bytes = message;
    bytes.append('\0');
    // The NUL counts as part of the message: 45 bytes become 46 and travel as 20, 20 and 6, the
    // rest of the last event staying zero.
    for (qsizetype at = 0; at < bytes.size(); at += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = from;
        event.type = at == 0 ? begin : more;
        const QByteArray piece = bytes.mid(at, 20);
        std::memcpy(event.data.data8, piece.constData(), size_t(piece.size()));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
}

} // namespace

std::optional<uint32_t> startupTimestamp(const QByteArray &startupId)
{
    static const QRegularExpression time(QStringLiteral("_TIME([0-9]{1,10})$"));
    const QRegularExpressionMatch m = time.match(QString::fromLatin1(startupId));
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = m.captured(1).toULongLong(&ok);
    // Ten digits can exceed 32 bits, hence the wider parse: 4294967295 passes, 4294967296 does
    // not. Zero is refused because X reads it as CurrentTime, not as a moment.
    if (!ok || value == 0 || value > 0xFFFFFFFFull)
        return std::nullopt;
    return uint32_t(value);
}

bool displayOpens(const QByteArray &display)
{
    xcb_connection_t *c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    // A failed xcb_connect still returns an object that carries the error, so it is disconnected
    // on failure too.
    const bool opens = c && !xcb_connection_has_error(c);
    if (c)
        xcb_disconnect(c);
    return opens;
}

void activateForStartup(uint32_t window, const QByteArray &startupId)
{
    if (window == 0 || startupId.isEmpty())
        return;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display name picks the screen: ":0.1" gives 1, so the iterator moves one step from the
    // first root.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return;
    }
    const xcb_window_t root = it.data->root;

    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_STARTUP_ID"), atom(c, "UTF8_STRING"), 8,
                        uint32_t(startupId.size()), startupId.constData());

    // The messages come from a window of our own, as the protocol asks.
    const xcb_window_t sender = xcb_generate_id(c);
    const uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    QByteArray id = startupId;
    // Backslashes go first, or those added before quotes would be doubled in turn: a"b has to
    // become a\"b.
    id.replace('\\', "\\\\").replace('"', "\\\"");
    broadcast(c, root, sender, QByteArrayLiteral("remove: ID=\"") + id + '"');
    xcb_destroy_window(c, sender);

    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = window;
    activate.type = atom(c, "_NET_ACTIVE_WINDOW");
    activate.data.data32[0] = 1; // asked for by an application
    activate.data.data32[1] = startupTimestamp(startupId).value_or(0);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&activate));
    // Disconnecting does not send what is still queued, so without this flush the last requests
    // could be lost.
    xcb_flush(c);
    xcb_disconnect(c);
}

} // namespace platform
