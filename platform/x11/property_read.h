#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <xcb/xcb.h>

namespace platform {

// Whatever the server answered for one property: its type and format as the window holds
// it, and its bytes when they are of the type asked for.
struct PropertyValue {
    // The server answered: the window was there (the property may still be unset).
    bool answered = false;
    // XCB_ATOM_NONE when the property is unset.
    xcb_atom_t type = XCB_ATOM_NONE;
    // 8, 16 or 32; 0 when the property is unset.
    uint8_t format = 0;
    QByteArray data;

    // The 32-bit values; empty for another format.
    QList<uint32_t> values32() const;
    // The bytes of an 8-bit property; empty for another format.
    QByteArray bytes() const;
    // An 8-bit property as UTF-8 text, without the terminating zeros some programs write.
    QString text() const;
};

// The one way the program reads a window property. Reads without waiting: the constructor
// sends the request, `answer` or `values` takes its answer. `count` is in 32-bit units. A
// window that has gone meanwhile reads as unanswered, and its error goes nowhere else.
class PropertyRead {
public:
    PropertyRead() = default;
    PropertyRead(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t count);
    PropertyRead(PropertyRead &&other) noexcept;
    PropertyRead &operator=(PropertyRead &&other) noexcept;
    PropertyRead(const PropertyRead &) = delete;
    PropertyRead &operator=(const PropertyRead &) = delete;
    // An answer never taken is let go.
    ~PropertyRead();
    // The answer, taken once: a read taken again, or never sent, answers nothing.
    PropertyValue answer();
    // The 32-bit values the property holds (at most the number asked for); empty when it is
    // unset, of another type or format, or the window is gone.
    QList<uint32_t> values() { return answer().values32(); }

private:
    xcb_connection_t *c_ = nullptr;
    xcb_get_property_cookie_t cookie_{};
    bool sent_ = false;
};

// One property's 32-bit values, read at once (see PropertyRead).
QList<uint32_t> property32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                           uint32_t count);

} // namespace platform
