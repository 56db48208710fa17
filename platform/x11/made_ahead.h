#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <future>
#include <mutex>
#include <utility>

namespace platform {

// Something an X client needs from its display before it can start (a connection and what
// it learned on it), made on a helper thread while the program starts, since most of the time
// goes in waiting on the server. The first client made for the same display takes it; one
// made for another display makes its own. What nobody took is released when the program ends.
//
// Release is a function object that frees a T; made values touch no toolkit object.
template <typename T, typename Release>
class MadeAhead {
public:
    MadeAhead() = default;
    MadeAhead(const MadeAhead &) = delete;
    MadeAhead &operator=(const MadeAhead &) = delete;

    ~MadeAhead()
    {
        if (made_.valid()) {
            T unused = made_.get();
            Release{}(unused);
        }
    }

    // Starts make(display) on a helper thread, unless there is no display to open or
    // something made earlier still waits to be taken. Empty display: $DISPLAY.
    template <typename Make>
    void start(const QByteArray &display, Make make)
    {
        if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        const std::lock_guard lock(mutex_);
        if (made_.valid())
            return;
        display_ = display;
        made_ = std::async(std::launch::async, [display, make = std::move(make)] { return make(display); });
    }

    // What was started for this display, once it is ready; else make(display), made here.
    template <typename Make>
    T take(const QByteArray &display, Make make)
    {
        {
            const std::lock_guard lock(mutex_);
            if (made_.valid() && display_ == display)
                return made_.get();
        }
        return make(display);
    }

private:
    std::mutex mutex_;
    std::future<T> made_;
    QByteArray display_;
};

} // namespace platform
