#pragma once

#include <thread>

namespace platform {

// Opens the desktop's session bus on a helper thread. Its first user on the main thread (the
// menu bar, which asks the bus whether the desktop shows the program's menus itself) then
// finds the connection made instead of waiting for it. Make one once the application object
// exists; its end waits for the helper.
class SessionBusAhead {
public:
    SessionBusAhead();
    ~SessionBusAhead();
    SessionBusAhead(const SessionBusAhead &) = delete;
    SessionBusAhead &operator=(const SessionBusAhead &) = delete;

private:
    std::thread opening_;
};

} // namespace platform
