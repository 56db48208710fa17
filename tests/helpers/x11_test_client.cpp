// A small X client for the workspace tests. It maps its windows, prints
// "ready PID WINDOW..." on standard output, and then follows the window manager:
// a close request destroys the window, and the client exits when it has none left.
//
//   --class NAME       WM_CLASS class (the instance is the same text in lower case)
//   --windows N        number of top-level windows (default 1)
//   --type T           normal, dialog, utility, dock, desktop or notification
//   --skip-taskbar     ask for _NET_WM_STATE_SKIP_TASKBAR
//   --no-input         WM_HINTS say the windows take no keyboard input, so the window
//                      manager never makes them the active window (as a desktop clock)
//   --input            WM_HINTS say the windows take keyboard input, as a toolkit writes them
//                      (some window managers leave a window without them out of their switcher)
//   --gtk-id ID        set _GTK_APPLICATION_ID
//   --no-pid           leave _NET_WM_PID and WM_CLIENT_MACHINE unset
//   --claim-pid N      claim pid N in _NET_WM_PID instead of its own
//   --claim-host NAME  claim to run on NAME in WM_CLIENT_MACHINE instead of this machine
//   --ignore-close     ignore close requests (only a kill ends it)
//   --map-later MS     map a further window after MS milliseconds
//   --later-type T     the type of that further window (default: as --type)
//   --startup-id ID    set _NET_STARTUP_ID, as a terminal server does for the start it serves
//   --fork             the windows come from a child process; the first process waits for it
//   --wait-for FILE    show nothing until FILE exists; exit without windows if it says "exit"
//   --write-startup-id FILE
//                      write $DESKTOP_STARTUP_ID to FILE and exit at once, without windows
//   --write-states W,H,D
//                      once the window manager has taken the first window on, write on it
//                      WM_STATE W (a number, or - for none), _NET_WM_STATE_HIDDEN when H is
//                      1, and _NET_WM_DESKTOP D (a number, or - for none), then print
//                      "states written"
//   --no-minimise-action
//                      keep _NET_WM_ALLOWED_ACTIONS free of _NET_WM_ACTION_MINIMIZE, as a
//                      window manager that offers no minimising writes it
//   --modal-dialog     a further window, a modal dialog of the first (WM_TRANSIENT_FOR,
//                      _NET_WM_STATE_MODAL, type dialog), mapped after it
//   --remap-when-iconic
//                      map its windows again whenever the window manager minimises them, as
//                      an application that will not stay minimised does
//
// With X11_TEST_CLIENT_PID_DIR set, every process of the client (the forked one too) puts a
// file named after its pid there, so a test can end each client it caused to start, also one
// started by the program under test.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

struct Options {
    std::string cls = "TestClient";
    int windows = 1;
    std::string type = "normal";
    bool skipTaskbar = false;
    bool noInput = false;
    bool input = false;
    std::string gtkID;
    bool pid = true;
    long claimPid = -1;
    std::string claimHost;
    bool ignoreClose = false;
    int mapLaterMs = -1;
    std::string laterType;
    std::string startupID;
    bool fork = false;
    std::string waitFor;
    std::string writeStates;
    bool noMinimiseAction = false;
    bool modalDialog = false;
    bool remapWhenIconic = false;
};

void notePid()
{
    const char *dir = std::getenv("X11_TEST_CLIENT_PID_DIR");
    if (!dir || !*dir)
        return;
    const std::string file = std::string(dir) + "/" + std::to_string(getpid());
    if (FILE *f = std::fopen(file.c_str(), "w"))
        std::fclose(f);
}

} // namespace

int main(int argc, char **argv)
{
    notePid();
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--class")
            o.cls = next();
        else if (a == "--windows")
            o.windows = std::atoi(next().c_str());
        else if (a == "--type")
            o.type = next();
        else if (a == "--skip-taskbar")
            o.skipTaskbar = true;
        else if (a == "--no-input")
            o.noInput = true;
        else if (a == "--input")
            o.input = true;
        else if (a == "--gtk-id")
            o.gtkID = next();
        else if (a == "--no-pid")
            o.pid = false;
        else if (a == "--claim-pid")
            o.claimPid = std::atol(next().c_str());
        else if (a == "--claim-host")
            o.claimHost = next();
        else if (a == "--ignore-close")
            o.ignoreClose = true;
        else if (a == "--map-later")
            o.mapLaterMs = std::atoi(next().c_str());
        else if (a == "--later-type")
            o.laterType = next();
        else if (a == "--startup-id")
            o.startupID = next();
        else if (a == "--fork")
            o.fork = true;
        else if (a == "--wait-for")
            o.waitFor = next();
        else if (a == "--write-states")
            o.writeStates = next();
        else if (a == "--no-minimise-action")
            o.noMinimiseAction = true;
        else if (a == "--modal-dialog")
            o.modalDialog = true;
        else if (a == "--remap-when-iconic")
            o.remapWhenIconic = true;
        else if (a == "--write-startup-id") {
            const std::string file = next();
            const char *id = std::getenv("DESKTOP_STARTUP_ID");
            FILE *f = std::fopen(file.c_str(), "w");
            if (!f)
                return 2;
            std::fputs(id ? id : "", f);
            std::fclose(f);
            return 0;
        }
    }
    if (!o.waitFor.empty()) {
        // A slow start: the test says when the window may come, or that it never will.
        FILE *f = nullptr;
        for (int tries = 0; !(f = std::fopen(o.waitFor.c_str(), "r")); ++tries) {
            if (tries > 3000)
                return 3;
            usleep(10'000);
        }
        char word[8] = {};
        const bool exits = std::fgets(word, sizeof word, f) && std::strncmp(word, "exit", 4) == 0;
        std::fclose(f);
        if (exits)
            return 0;
    }
    if (o.fork) {
        const pid_t child = ::fork();
        if (child < 0)
            return 2;
        if (child == 0)
            notePid();
        if (child > 0) {
            int status = 0;
            waitpid(child, &status, 0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        }
    }

    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 2;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t *screen = it.data;

    const xcb_atom_t wmProtocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t wmDelete = atom(c, "WM_DELETE_WINDOW");
    const xcb_atom_t netPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t netType = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t netState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t gtkID = atom(c, "_GTK_APPLICATION_ID");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t leaderAtom = atom(c, "WM_CLIENT_LEADER");
    const xcb_atom_t startupAtom = atom(c, "_NET_STARTUP_ID");
    const xcb_atom_t wmStateAtom = atom(c, "WM_STATE");
    const xcb_atom_t hiddenAtom = atom(c, "_NET_WM_STATE_HIDDEN");
    const xcb_atom_t desktopAtom = atom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t allowedAtom = atom(c, "_NET_WM_ALLOWED_ACTIONS");
    const xcb_atom_t minimiseAtom = atom(c, "_NET_WM_ACTION_MINIMIZE");
    const xcb_atom_t offered[] = {atom(c, "_NET_WM_ACTION_MOVE"), atom(c, "_NET_WM_ACTION_CLOSE")};
    auto typeAtomOf = [&](std::string t) {
        for (char &ch : t)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return atom(c, ("_NET_WM_WINDOW_TYPE_" + t).c_str());
    };
    xcb_atom_t typeAtom = typeAtomOf(o.type);
    const xcb_atom_t laterTypeAtom = typeAtomOf(o.laterType.empty() ? o.type : o.laterType);

    std::string instance = o.cls;
    for (char &ch : instance)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    std::string wmClass = instance;
    wmClass.push_back('\0');
    wmClass += o.cls;
    wmClass.push_back('\0');
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    if (!o.claimHost.empty())
        std::snprintf(host, sizeof host, "%s", o.claimHost.c_str());
    const uint32_t pid = uint32_t(getpid());
    const uint32_t claimedPid = o.claimPid >= 0 ? uint32_t(o.claimPid) : pid;

    std::vector<xcb_window_t> windows;
    xcb_window_t leader = XCB_WINDOW_NONE;
    auto makeWindow = [&](int index) {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {screen->white_pixel,
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(20 + 30 * index), int16_t(20 + 30 * index),
                          200, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        if (leader == XCB_WINDOW_NONE)
            leader = w;
        const std::string title = o.cls + " " + std::to_string(index + 1);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()),
                            title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(wmClass.size()), wmClass.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmProtocols, XCB_ATOM_ATOM, 32, 1, &wmDelete);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, leaderAtom, XCB_ATOM_WINDOW, 32, 1, &leader);
        if (o.pid) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netPid, XCB_ATOM_CARDINAL, 32, 1, &claimedPid);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                                uint32_t(std::strlen(host)), host);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netType, XCB_ATOM_ATOM, 32, 1, &typeAtom);
        if (o.skipTaskbar)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netState, XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
        if (o.noInput || o.input) {
            // ICCCM WM_HINTS: flags (InputHint), the input field, the seven fields after unused.
            const uint32_t hints[9] = {1, o.input ? 1u : 0u, 0, 0, 0, 0, 0, 0, 0};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
        }
        if (!o.startupID.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, startupAtom, utf8, 8, uint32_t(o.startupID.size()),
                                o.startupID.data());
        if (!o.gtkID.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, gtkID, utf8, 8, uint32_t(o.gtkID.size()), o.gtkID.data());
        xcb_map_window(c, w);
        windows.push_back(w);
        return w;
    };
    for (int i = 0; i < o.windows; ++i)
        makeWindow(i);
    if (o.modalDialog) {
        const xcb_window_t parent = windows.front();
        typeAtom = typeAtomOf("dialog");
        const xcb_atom_t modal = atom(c, "_NET_WM_STATE_MODAL");
        // Its hints are written before it is mapped, as a toolkit does.
        const xcb_window_t dialog = xcb_generate_id(c);
        const uint32_t values[] = {screen->white_pixel,
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, dialog, screen->root, 60, 60, 120, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        const std::string title = o.cls + " dialog";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(wmClass.size()), wmClass.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, wmProtocols, XCB_ATOM_ATOM, 32, 1, &wmDelete);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, leaderAtom, XCB_ATOM_WINDOW, 32, 1, &leader);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &parent);
        if (o.pid) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, netPid, XCB_ATOM_CARDINAL, 32, 1, &claimedPid);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                                uint32_t(std::strlen(host)), host);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, netType, XCB_ATOM_ATOM, 32, 1, &typeAtom);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, netState, XCB_ATOM_ATOM, 32, 1, &modal);
        // Mapped once the window manager has its parent, as a dialog opened from it is.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        for (int tries = 0; tries < 500; ++tries) {
            xcb_get_property_reply_t *r =
                xcb_get_property_reply(c, xcb_get_property(c, 0, parent, wmStateAtom, wmStateAtom, 0, 2), nullptr);
            const bool managed = r && xcb_get_property_value_length(r) > 0;
            free(r);
            if (managed)
                break;
            usleep(10'000);
        }
        xcb_map_window(c, dialog);
        windows.push_back(dialog);
    }

    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    std::printf("ready %u", pid);
    for (xcb_window_t w : windows)
        std::printf(" %u", w);
    std::printf("\n");
    std::fflush(stdout);

    // A window property of 32-bit values; nothing when it is not there.
    auto readValues = [&](xcb_window_t w, xcb_atom_t property) {
        std::vector<uint32_t> values;
        xcb_get_property_reply_t *r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        if (r && r->format == 32) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
            values.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return values;
    };
    bool statesWritten = false;
    auto writeStates = [&](xcb_window_t w) {
        const std::string &wanted = o.writeStates;
        const std::size_t first = wanted.find(','), second = wanted.find(',', first + 1);
        const std::string wmState = wanted.substr(0, first);
        const bool hidden = wanted.substr(first + 1, second - first - 1) == "1";
        const std::string desktop = wanted.substr(second + 1);
        if (wmState == "-") {
            xcb_delete_property(c, w, wmStateAtom);
        } else {
            const uint32_t value[2] = {uint32_t(std::stoul(wmState)), XCB_WINDOW_NONE};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmStateAtom, wmStateAtom, 32, 2, value);
        }
        std::vector<uint32_t> states = readValues(w, netState);
        std::erase(states, hiddenAtom);
        if (hidden)
            states.push_back(hiddenAtom);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netState, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                            states.data());
        if (desktop == "-") {
            xcb_delete_property(c, w, desktopAtom);
        } else {
            const uint32_t value = uint32_t(std::stoul(desktop));
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, desktopAtom, XCB_ATOM_CARDINAL, 32, 1, &value);
        }
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        std::printf("states written\n");
        std::fflush(stdout);
    };
    auto onPropertyChange = [&](const xcb_property_notify_event_t *p) {
        if (!o.writeStates.empty() && !statesWritten && p->atom == wmStateAtom && p->window == windows.front()
            && !readValues(p->window, wmStateAtom).empty()) {
            statesWritten = true;
            writeStates(p->window);
        }
        if (o.remapWhenIconic && p->atom == wmStateAtom) {
            const std::vector<uint32_t> state = readValues(p->window, wmStateAtom);
            if (!state.empty() && state.front() == 3) {
                xcb_map_window(c, p->window);
                xcb_flush(c);
                std::printf("remapped %u\n", p->window);
                std::fflush(stdout);
            }
        }
        if (o.noMinimiseAction && p->atom == allowedAtom) {
            const std::vector<uint32_t> actions = readValues(p->window, allowedAtom);
            if (std::find(actions.begin(), actions.end(), minimiseAtom) != actions.end()) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, p->window, allowedAtom, XCB_ATOM_ATOM, 32,
                                    uint32_t(std::size(offered)), offered);
                xcb_flush(c);
            }
        }
    };
    // What came before the events were looked at.
    for (xcb_window_t w : windows) {
        xcb_property_notify_event_t now{};
        now.window = w;
        for (xcb_atom_t a : {wmStateAtom, allowedAtom}) {
            now.atom = a;
            onPropertyChange(&now);
        }
    }

    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    int waitMs = o.mapLaterMs;
    while (!windows.empty()) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY)
                onPropertyChange(reinterpret_cast<xcb_property_notify_event_t *>(e));
            if (type == XCB_CLIENT_MESSAGE) {
                auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
                if (m->type == wmProtocols && m->data.data32[0] == wmDelete && !o.ignoreClose) {
                    xcb_destroy_window(c, m->window);
                    std::erase(windows, m->window);
                    xcb_flush(c);
                }
            }
            free(e);
        }
        if (windows.empty() || xcb_connection_has_error(c))
            break;
        const int r = poll(&pfd, 1, waitMs);
        if (r == 0 && waitMs >= 0) {
            typeAtom = laterTypeAtom;
            const xcb_window_t w = makeWindow(int(windows.size()));
            xcb_flush(c);
            std::printf("mapped %u\n", w);
            std::fflush(stdout);
            waitMs = -1;
        }
    }
    xcb_disconnect(c);
    return 0;
}
