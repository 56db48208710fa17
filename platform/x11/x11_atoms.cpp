/*
 * Small X11 lookups that answer with a none value instead of failing when the connection, the name
 * or the reply is missing. `atom` keeps its answers in a table shared by all threads, while
 * `selectionOwner` asks the server each time because an owner can change.
 */
#include "platform/x11/x11_atoms.h"

#include "platform/x11/xcb_reply.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <utility>

namespace platform {

xcb_connection_t *toolkitConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    if (!c || !name)
        return XCB_ATOM_NONE;
    // Helpers ahead of the start look atoms up on threads of their own.
    static QMutex lock;
    static QHash<std::pair<xcb_connection_t *, QByteArray>, xcb_atom_t> known;
    const auto key = std::make_pair(c, QByteArray(name));
    {
        const QMutexLocker hold(&lock);
        if (const auto found = known.constFind(key); found != known.cend())
            return *found;
    }
    // The lock is not held during the round trip, so two threads may both ask for one name; the
    // server gives both the same atom. A failed request is not stored and is tried again next
    // time.
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    const QMutexLocker hold(&lock);
    known.insert(key, reply->atom);
    return reply->atom;
}

xcb_window_t selectionOwner(xcb_connection_t *c, xcb_atom_t selection)
{
    if (!c || selection == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const XcbReply<xcb_get_selection_owner_reply_t> r(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return r ? r->owner : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace platform
