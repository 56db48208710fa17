#pragma once

#include "platform/ticker.h"

#include <QTimer>

namespace platform {

// The beat on a precise QTimer of the main thread's event loop, which keeps running while
// menus are open and windows are dragged.
class TimerTicker final : public Ticker {
    Q_OBJECT
public:
    explicit TimerTicker(int intervalMs = 1000, QObject *parent = nullptr);

    void start() override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer timer_;
};

} // namespace platform
