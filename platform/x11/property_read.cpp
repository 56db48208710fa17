/*
 * Sends a property request on construction and fetches the reply only in answer(), so several
 * reads can be under way before the first wait. While sent_ is true a reply is still owed, and it
 * is either fetched once or discarded. PropertyValue then decodes the bytes by their format.
 */
#include "platform/x11/property_read.h"

#include "platform/x11/xcb_reply.h"

#include <cstring>
#include <utility>

namespace platform {

// The count is in 32-bit units whatever the format: 4 asks for at most 16 bytes.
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

// The source gives up its claim, or both objects would settle the same cookie.
PropertyRead::PropertyRead(PropertyRead &&other) noexcept
    : c_(other.c_), cookie_(other.cookie_), sent_(std::exchange(other.sent_, false))
{}

PropertyRead &PropertyRead::operator=(PropertyRead &&other) noexcept
{
    if (this != &other) {
        // The old request's cookie is about to be overwritten, and its reply could then no longer
        // be claimed.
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

PropertyValue PropertyRead::answer()
{
    // A second call, or one on a moved-from read, returns an empty value without asking xcb again.
    if (!std::exchange(sent_, false))
        return {};
    xcb_generic_error_t *failure = nullptr;
    const XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, cookie_, &failure));
    const XcbReply<xcb_generic_error_t> error(failure);
    if (error || !r)
        return {};
    PropertyValue value;
    value.answered = true;
    value.type = r->type;
    value.format = r->format;
    value.data =
        QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
    return value;
}

QList<uint32_t> PropertyValue::values32() const
{
    // An empty list has no storage: copying nothing into it is still undefined.
    if (format != 32 || type == XCB_ATOM_NONE || data.size() < 4)
        return {};
    // Bytes short of a whole value are dropped: 10 bytes give 2 values.
    QList<uint32_t> out(data.size() / 4);
    std::memcpy(out.data(), data.constData(), std::size_t(out.size()) * 4);
    return out;
}

QByteArray PropertyValue::bytes() const
{
    return format == 8 ? data : QByteArray();
}

QString PropertyValue::text() const
{
    QByteArray b = bytes();
    // Only NULs at the end go; those between strings stay in the text.
    while (b.endsWith('\0'))
        b.chop(1);
    return QString::fromUtf8(b);
}

QList<uint32_t> property32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                           uint32_t count)
{
    return PropertyRead(c, window, property, type, count).values();
}

} // namespace platform
