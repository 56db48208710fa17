#pragma once

#include <QObject>

namespace platform {

// The steady 1-second beat of a running session. `tick` is delivered on the main thread and
// keeps coming while menus are open or windows are moved.
class Ticker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Ticker() override = default;

    // Starts (or restarts) the beat; the first tick comes one interval later.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void tick();
};

} // namespace platform
