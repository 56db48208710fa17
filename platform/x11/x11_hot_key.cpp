#include "platform/x11/x11_hot_key.h"

#include "platform/x11/made_ahead.h"
#include "platform/x11/xcb_reply.h"

#include <QSocketNotifier>
#include <iterator>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace platform {

namespace {

constexpr xcb_keysym_t keysymT = 0x0074;       // XK_t
constexpr xcb_keysym_t keysymNumLock = 0xff7f; // XK_Num_Lock
// evdev keycode of the T position, for servers without the keyboard extension.
constexpr xcb_keycode_t evdevKeycodeT = 28;

// The display's connection and where the key sits on its keyboard: the part of the start
// that waits on the server most, and needs nothing of the toolkit.
struct KeyLookup {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_keycode_t keycode = 0;
    uint16_t numLock = XCB_MOD_MASK_2;
};

// The key named AD05 in the keyboard's geometry is the one at the T position.
xcb_keycode_t findKeycode(xcb_connection_t *c)
{
    if (xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        xkb_context *ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
        xkb_keymap *keymap =
            ctx && device >= 0 ? xkb_x11_keymap_new_from_device(ctx, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
        xkb_keycode_t code = keymap ? xkb_keymap_key_by_name(keymap, "AD05") : XKB_KEYCODE_INVALID;
        if (keymap)
            xkb_keymap_unref(keymap);
        if (ctx)
            xkb_context_unref(ctx);
        if (code != XKB_KEYCODE_INVALID && code <= 255)
            return xcb_keycode_t(code);
    }
    // Without the extension: the key that types "t", else the usual keycode.
    xcb_key_symbols_t *syms = xcb_key_symbols_alloc(c);
    xcb_keycode_t found = evdevKeycodeT;
    if (syms) {
        if (const XcbReply<xcb_keycode_t> codes{xcb_key_symbols_get_keycode(syms, keysymT)};
            codes && codes.get()[0] != XCB_NO_SYMBOL)
            found = codes.get()[0];
        xcb_key_symbols_free(syms);
    }
    return found;
}

// The modifier bit Num Lock sets on this server (usually Mod2).
uint16_t numLockMask(xcb_connection_t *c)
{
    uint16_t mask = 0;
    xcb_key_symbols_t *syms = xcb_key_symbols_alloc(c);
    const XcbReply<xcb_keycode_t> numCodes{syms ? xcb_key_symbols_get_keycode(syms, keysymNumLock) : nullptr};
    const XcbReply<xcb_get_modifier_mapping_reply_t> map{
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr)};
    if (numCodes && map) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map.get());
        const int perMod = map->keycodes_per_modifier;
        for (int mod = 0; mod < 8 && !mask; ++mod) {
            for (int k = 0; k < perMod; ++k) {
                for (const xcb_keycode_t *n = numCodes.get(); *n != XCB_NO_SYMBOL; ++n) {
                    if (codes[mod * perMod + k] == *n && *n != 0)
                        mask = uint16_t(1u << mod);
                }
            }
        }
    }
    if (syms)
        xcb_key_symbols_free(syms);
    return mask ? mask : uint16_t(XCB_MOD_MASK_2);
}

// Opens the display and finds the key; no connection when the display cannot be opened.
KeyLookup lookUp(const QByteArray &display)
{
    KeyLookup found;
    int screen = 0;
    xcb_connection_t *c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return found;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    found.c = c;
    found.root = it.data->root;
    found.keycode = findKeycode(c);
    found.numLock = numLockMask(c);
    return found;
}

// A lookup nobody took: its connection closes with the program.
struct ReleaseLookup {
    void operator()(KeyLookup &found) const
    {
        if (found.c)
            xcb_disconnect(found.c);
    }
};

MadeAhead<KeyLookup, ReleaseLookup> &lookupAhead()
{
    static MadeAhead<KeyLookup, ReleaseLookup> ahead;
    return ahead;
}

} // namespace

struct X11HotKey::Private {
    X11HotKey *q = nullptr;
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_keycode_t keycode = 0;
    uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    bool registered = false;
    bool taken = false;
    xcb_timestamp_t lastRelease = 0;
    xcb_timestamp_t lastPress = 0;
    bool releasePending = false;
    QSocketNotifier *notifier = nullptr;

    ~Private()
    {
        if (c)
            xcb_disconnect(c);
    }

    bool init(const KeyLookup &found)
    {
        c = found.c;
        if (!c)
            return false;
        root = found.root;
        keycode = found.keycode;

        // The grab is asked for in every lock state at once, then the answers are read.
        const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, found.numLock, uint16_t(XCB_MOD_MASK_LOCK | found.numLock)};
        xcb_void_cookie_t cookies[std::size(locks)];
        for (std::size_t i = 0; i < std::size(locks); ++i)
            cookies[i] = xcb_grab_key_checked(c, 1, root, uint16_t(modifiers | locks[i]), keycode, XCB_GRAB_MODE_ASYNC,
                                              XCB_GRAB_MODE_ASYNC);
        for (std::size_t i = 0; i < std::size(locks); ++i) {
            const XcbReply<xcb_generic_error_t> error{xcb_request_check(c, cookies[i])};
            if (i == 0) {
                registered = error == nullptr;
                // The server refuses a grab another client holds with an access error.
                taken = error && error->error_code == XCB_ACCESS;
            }
            // The other lock states: another client holds them, stay quiet.
        }

        notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, q);
        QObject::connect(notifier, &QSocketNotifier::activated, q, [this] { drain(); });
        // Events that arrived while we waited for replies are already queued.
        QMetaObject::invokeMethod(
            q, [this] { drain(); }, Qt::QueuedConnection);
        return true;
    }

    void drain()
    {
        if (xcb_connection_has_error(c)) {
            notifier->setEnabled(false); // the display is gone; its socket would fire for ever
            return;
        }
        while (const XcbReply<xcb_generic_event_t> e = XcbReply<xcb_generic_event_t>(xcb_poll_for_event(c))) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_KEY_PRESS) {
                const auto *k = reinterpret_cast<xcb_key_press_event_t *>(e.get());
                // Held keys repeat as a release and a press with one time stamp.
                const bool repeat = releasePending && k->time == lastRelease;
                releasePending = false;
                if (k->detail == keycode && (k->state & modifiers) == modifiers && !repeat) {
                    lastPress = k->time;
                    QMetaObject::invokeMethod(q, &HotKey::pressed, Qt::QueuedConnection);
                }
            } else if (type == XCB_KEY_RELEASE) {
                const auto *k = reinterpret_cast<xcb_key_release_event_t *>(e.get());
                releasePending = k->detail == keycode;
                lastRelease = k->time;
            }
        }
    }
};

X11HotKey::X11HotKey() = default;

X11HotKey::~X11HotKey() = default;

void X11HotKey::lookUpAhead(const QByteArray &display)
{
    lookupAhead().start(display, lookUp);
}

std::unique_ptr<X11HotKey> X11HotKey::create(const QByteArray &display)
{
    if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    std::unique_ptr<X11HotKey> key(new X11HotKey());
    key->d = std::make_unique<Private>();
    key->d->q = key.get();
    if (!key->d->init(lookupAhead().take(display, lookUp)))
        return nullptr;
    return key;
}

bool X11HotKey::isRegistered() const
{
    return d->registered;
}

bool X11HotKey::isTakenByDesktop() const
{
    return d->taken;
}

quint32 X11HotKey::lastPressTime() const
{
    return d->lastPress;
}

} // namespace platform
