#include "platform/x11/x11_atoms.h"

#include "platform/x11/xcb_reply.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>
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
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    const QMutexLocker hold(&lock);
    known.insert(key, reply->atom);
    return reply->atom;
}

PropertyRead::PropertyRead(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                           uint32_t count)
    : c_(c)
{
    if (!c || property == XCB_ATOM_NONE)
        return;
    // Checked: an error (a window gone meanwhile) comes back with the answer, not as an event
    // for the toolkit to report.
    cookie_ = xcb_get_property(c, 0, window, property, type, 0, count);
    sent_ = true;
}

PropertyRead::PropertyRead(PropertyRead &&other) noexcept
    : c_(other.c_), cookie_(other.cookie_), sent_(std::exchange(other.sent_, false))
{
}

PropertyRead &PropertyRead::operator=(PropertyRead &&other) noexcept
{
    if (this != &other) {
        if (sent_)
            xcb_discard_reply(c_, cookie_.sequence);
        c_ = other.c_;
        cookie_ = other.cookie_;
        sent_ = std::exchange(other.sent_, false);
    }
    return *this;
}

PropertyRead::~PropertyRead()
{
    if (sent_)
        xcb_discard_reply(c_, cookie_.sequence);
}

QList<uint32_t> PropertyRead::values()
{
    if (!std::exchange(sent_, false))
        return {};
    xcb_generic_error_t *failure = nullptr;
    const XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, cookie_, &failure));
    const XcbReply<xcb_generic_error_t> error(failure);
    if (error || !r || r->format != 32 || r->type == XCB_ATOM_NONE)
        return {};
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r.get()));
    return QList<uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

QList<uint32_t> property32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                           uint32_t count)
{
    return PropertyRead(c, window, property, type, count).values();
}

} // namespace platform
