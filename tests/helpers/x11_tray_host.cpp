// A small system tray for the status item's tests: it takes the screen's tray selection,
// tells the root window's listeners with a MANAGER message, prints "ready WINDOW" on
// standard output, and then takes in every icon that asks to dock: the icon's window is
// put into the tray's own window and shown there, and "docked ICON" is printed. It leaves
// the tray (its window destroyed, the selection free) when it ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

constexpr uint32_t kRequestDock = 0;
constexpr uint32_t kEmbeddedNotify = 0;
constexpr int kIconSize = 22;

} // namespace

int main()
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x11_tray_host: no X display\n");
        return 1;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t *screen = screens.data;

    // The tray's window: a row for the icons, out of the window manager's hands.
    const xcb_window_t tray = xcb_generate_id(c);
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, tray, screen->root, 0, 0, kIconSize * 8, kIconSize, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    const uint32_t horizontal = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, tray, atom(c, "_NET_SYSTEM_TRAY_ORIENTATION"), XCB_ATOM_CARDINAL, 32,
                        1, &horizontal);
    const uint32_t visual = screen->root_visual;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, tray, atom(c, "_NET_SYSTEM_TRAY_VISUAL"), XCB_ATOM_VISUALID, 32, 1,
                        &visual);
    xcb_map_window(c, tray);

    // A time stamp for the selection: the server's answer to a change of our own window.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, tray, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        const bool stamped = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (stamped)
            time = reinterpret_cast<xcb_property_notify_event_t *>(e)->time;
        std::free(e);
        if (stamped)
            break;
    }

    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
    const xcb_atom_t selection = atom(c, name.c_str());
    xcb_set_selection_owner(c, tray, selection, time);
    auto *owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owns = owner && owner->owner == tray;
    std::free(owner);
    if (!owns) {
        std::fprintf(stderr, "x11_tray_host: another tray holds %s\n", name.c_str());
        return 1;
    }
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = screen->root;
    manager.type = atom(c, "MANAGER");
    manager.data.data32[0] = time;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = tray;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&manager));
    xcb_flush(c);
    std::printf("ready %u\n", tray);
    std::fflush(stdout);

    const xcb_atom_t opcode = atom(c, "_NET_SYSTEM_TRAY_OPCODE");
    const xcb_atom_t xembed = atom(c, "_XEMBED");
    int docked = 0;
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(e);
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == opcode
            && message->data.data32[1] == kRequestDock) {
            const xcb_window_t icon = message->data.data32[2];
            xcb_reparent_window(c, icon, tray, int16_t(docked * kIconSize), 0);
            const uint32_t size[] = {kIconSize, kIconSize};
            xcb_configure_window(c, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            xcb_map_window(c, icon);
            // The icon learns that it is embedded, and in which window.
            xcb_client_message_event_t embedded{};
            embedded.response_type = XCB_CLIENT_MESSAGE;
            embedded.format = 32;
            embedded.window = icon;
            embedded.type = xembed;
            embedded.data.data32[0] = time;
            embedded.data.data32[1] = kEmbeddedNotify;
            embedded.data.data32[3] = tray;
            xcb_send_event(c, 0, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&embedded));
            xcb_flush(c);
            ++docked;
            std::printf("docked %u\n", icon);
            std::fflush(stdout);
        }
        std::free(e);
    }
    return 0;
}
