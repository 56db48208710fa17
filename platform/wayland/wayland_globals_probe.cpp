/*
 * Opens a short-lived Wayland connection, collects the announced interface names and closes it
 * again. The listeners write into one Probe on the stack of probeWaylandGlobals(); a sync sent
 * after the registry request is answered once the names are in.
 */
#include "platform/wayland/wayland_globals_probe.h"

#include <QElapsedTimer>
#include <poll.h>
#include <wayland-client.h>

namespace platform {

namespace {
struct Probe {
    QStringList globals;
    bool done = false;
};

void onGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    static_cast<Probe *>(data)->globals.append(QString::fromUtf8(interface));
}
void onGlobalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener kRegistry = {onGlobal, onGlobalRemove};

void onDone(void *data, wl_callback *, uint32_t)
{
    static_cast<Probe *>(data)->done = true;
}
const wl_callback_listener kDone = {onDone};
} // namespace

std::optional<QStringList> probeWaylandGlobals(const QByteArray &display, int timeoutMs)
{
    wl_display *d = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
    if (!d)
        return std::nullopt;
    Probe probe;
    wl_registry *registry = wl_display_get_registry(d);
    wl_registry_add_listener(registry, &kRegistry, &probe);
    wl_callback *sync = wl_display_sync(d);
    wl_callback_add_listener(sync, &kDone, &probe);
    QElapsedTimer clock;
    clock.start();
    bool failed = false;
    // Each prepared read must end in a read or a cancel, hence the cancel on the early exits.
    while (!probe.done && !failed) {
        while (wl_display_prepare_read(d) != 0)
            wl_display_dispatch_pending(d);
        if (wl_display_flush(d) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(d);
            failed = true;
            break;
        }
        // With 1000 ms allowed and 300 gone, poll waits 700; a negative value would make it wait
        // for good, so the loop stops before that.
        const int left = timeoutMs - int(clock.elapsed());
        pollfd p{wl_display_get_fd(d), POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) {
            wl_display_cancel_read(d);
            failed = true;
            break;
        }
        if (wl_display_read_events(d) < 0 || wl_display_dispatch_pending(d) < 0)
            failed = true;
    }
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(d);
    // A partial list is dropped, so a caller cannot take it for the whole.
    if (!probe.done)
        return std::nullopt;
    return probe.globals;
}

} // namespace platform
