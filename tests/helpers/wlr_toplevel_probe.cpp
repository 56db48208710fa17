// What a wlroots compositor says of its windows, through zwlr_foreign_toplevel_manager_v1,
// for the tests of compositors that have no other way to ask; and a task list the test
// drives, as the user's hand. It prints, one a line:
//   listed                              once the windows there at its start are told
//   window ID STATES APP_ID TITLE       each time the compositor has told a window's state
//                                       (STATES: activated,minimized,fullscreen or "-")
//   closed ID
// and takes orders on its standard input, one a line, for the newest window of that title:
//   activate TITLE | minimize TITLE | unminimize TITLE | close TITLE
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// What the compositor has told so far of one toplevel. The events fill it piece by piece, and
// onDone prints it; states holds the text already joined with commas, empty when no printed state
// is set.
struct Window {
    unsigned id = 0;
    zwlr_foreign_toplevel_handle_v1 *handle = nullptr;
    std::string appId, title, states;
};

// Keyed by the handle each event arrives with. onToplevel makes the entry and onClosed removes it,
// so the handlers between them find it by plain indexing.
std::map<zwlr_foreign_toplevel_handle_v1 *, Window> windows;
// Both stay null until onGlobal binds them. main gives up without a manager, while a missing seat
// only leaves activate orders without effect.
zwlr_foreign_toplevel_manager_v1 *manager = nullptr;
wl_seat *seat = nullptr;
// Counts up and is never set back, so the greater of two ids belongs to the window announced
// later; obey relies on this.
unsigned nextId = 1;

void onTitle(void *, zwlr_foreign_toplevel_handle_v1 *h, const char *title)
{
    windows[h].title = title;
}
void onAppId(void *, zwlr_foreign_toplevel_handle_v1 *h, const char *appId)
{
    windows[h].appId = appId;
}
void onOutputEnter(void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {}
void onOutputLeave(void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {}
// Each state event carries the whole set, so the text is built afresh and replaces the old one. An
// array of activated and fullscreen gives "activated,fullscreen", in the order sent.
void onState(void *, zwlr_foreign_toplevel_handle_v1 *h, wl_array *state)
{
    std::string states;
    const auto *values = static_cast<const uint32_t *>(state->data);
    // wl_array counts its size in bytes: 8 bytes are two states.
    for (size_t i = 0; i < state->size / sizeof(uint32_t); ++i) {
        const char *name = values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED    ? "activated"
                           : values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED  ? "minimized"
                           : values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN ? "fullscreen"
                                                                                           : nullptr;
        // Other states, such as maximized, are passed over; a window with nothing else is printed
        // with "-".
        if (name)
            states += (states.empty() ? "" : ",") + std::string(name);
    }
    windows[h].states = states;
}
// The protocol ends each batch of changes with done, so printing here gives one line for the batch
// instead of half-updated ones. The title comes last because it may contain spaces.
void onDone(void *, zwlr_foreign_toplevel_handle_v1 *h)
{
    const Window &w = windows[h];
    std::printf("window %u %s %s %s\n", w.id, w.states.empty() ? "-" : w.states.c_str(),
                w.appId.empty() ? "-" : w.appId.c_str(), w.title.c_str());
    std::fflush(stdout);
}
// The id is read before the entry goes, and the entry goes before the proxy is destroyed, so no
// key is left pointing at a freed handle.
void onClosed(void *, zwlr_foreign_toplevel_handle_v1 *h)
{
    std::printf("closed %u\n", windows[h].id);
    std::fflush(stdout);
    windows.erase(h);
    zwlr_foreign_toplevel_handle_v1_destroy(h);
}
void onParent(void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *) {}
// The entries are positional and must keep the order of the protocol's events. parent came with
// version 3, the highest that onGlobal binds.
const zwlr_foreign_toplevel_handle_v1_listener handleListener = {onTitle, onAppId, onOutputEnter, onOutputLeave,
                                                                 onState, onDone,  onClosed,      onParent};

void onToplevel(void *, zwlr_foreign_toplevel_manager_v1 *, zwlr_foreign_toplevel_handle_v1 *h)
{
    windows[h].id = nextId++;
    windows[h].handle = h;
    // Attached at once, since the title, app id and state events that follow would otherwise be
    // dropped.
    zwlr_foreign_toplevel_handle_v1_add_listener(h, &handleListener, nullptr);
}
void onFinished(void *, zwlr_foreign_toplevel_manager_v1 *) {}
const zwlr_foreign_toplevel_manager_v1_listener managerListener = {onToplevel, onFinished};

void onGlobal(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 && !manager) {
        manager = static_cast<zwlr_foreign_toplevel_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, version < 3 ? version : 3));
        zwlr_foreign_toplevel_manager_v1_add_listener(manager, &managerListener, nullptr);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        // Version 1 is enough: the seat is only passed along with activate.
        seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}
void onGlobalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

// Splits at the first space only: "close Tester 2" is the verb "close" and the title "Tester 2".
// Orders without a space, with an unknown verb or with no matching title are ignored.
void obey(const std::string &order)
{
    const size_t space = order.find(' ');
    if (space == std::string::npos)
        return;
    const std::string verb = order.substr(0, space), title = order.substr(space + 1);
    const Window *newest = nullptr;
    for (const auto &[h, w] : windows)
        if (w.title == title && (!newest || w.id > newest->id))
            newest = &w;
    if (!newest)
        return;
    if (verb == "activate" && seat)
        zwlr_foreign_toplevel_handle_v1_activate(newest->handle, seat);
    else if (verb == "minimize")
        zwlr_foreign_toplevel_handle_v1_set_minimized(newest->handle);
    else if (verb == "unminimize")
        zwlr_foreign_toplevel_handle_v1_unset_minimized(newest->handle);
    else if (verb == "close")
        zwlr_foreign_toplevel_handle_v1_close(newest->handle);
}

} // namespace

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return 1;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    // The globals, then the windows the manager lists as it is bound.
    if (wl_display_roundtrip(display) < 0 || !manager || wl_display_roundtrip(display) < 0)
        return 1;
    std::printf("listed\n");
    std::fflush(stdout);
    // Input not yet ended by a newline. After reading "close A\nmini", "close A" is obeyed and
    // "mini" waits for the rest.
    std::string pending;
    for (;;) {
        // Sends the requests obey has queued; without it they could sit in the buffer while poll
        // sleeps.
        wl_display_flush(display);
        pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            return 1;
        // Hangup and error count too, so a lost compositor makes dispatch fail and ends the loop.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (wl_display_dispatch(display) < 0)
                return 0;
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[512];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                return 0;
            pending.append(buffer, size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                obey(pending.substr(0, end));
        }
    }
}
