/*
 * Parks callers of getaddrinfo() that ask for one chosen host on a condition variable. A single
 * mutex guards the host, the hold time and both counts; waiting gives it up, so the control
 * functions still get in.
 */
#include "tests/helpers/slow_lookup/slow_lookup.h"

#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <string>

namespace {

std::mutex mutex;
std::condition_variable released;
std::string heldHost;
std::chrono::milliseconds holdFor{0};
// Raised by each release; a lookup held under an older one goes.
unsigned releases = 0;
int held = 0;

using Lookup = int (*)(const char *, const char *, const addrinfo *, addrinfo **);

} // namespace

extern "C" {

void slowLookupHold(const char *host, int milliseconds)
{
    const std::lock_guard lock(mutex);
    heldHost = host ? host : "";
    holdFor = std::chrono::milliseconds(milliseconds);
}

void slowLookupRelease()
{
    {
        const std::lock_guard lock(mutex);
        ++releases;
    }
    released.notify_all();
}

int slowLookupsHeld()
{
    const std::lock_guard lock(mutex);
    return held;
}

__attribute__((visibility("default"))) int getaddrinfo(const char *node, const char *service, const addrinfo *hints,
                                                       addrinfo **result)
{
    {
        std::unique_lock lock(mutex);
        if (node && !heldHost.empty() && heldHost == node) {
            // A lookup that notes 2 here leaves once a release makes it 3; one arriving later
            // notes 3 and is held afresh.
            const unsigned release = releases;
            ++held;
            released.wait_for(lock, holdFor, [release] { return releases != release; });
            --held;
            return EAI_NONAME;
        }
    }
    // RTLD_NEXT skips this definition, which would otherwise call itself. The mutex is already
    // free, so slow real lookups don't block the others.
    static const auto system = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return system(node, service, hints, result);
}
}
