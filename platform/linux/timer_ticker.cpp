/*
 * Passes the timeouts of a timer on as ticks; calling start() while it runs begins the interval
 * again.
 */
#include "platform/linux/timer_ticker.h"

namespace platform {

TimerTicker::TimerTicker(int intervalMs, QObject *parent) : Ticker(parent)
{
    timer_.setInterval(intervalMs);
    // The default coarse type may be off by 5 percent.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Ticker::tick);
}

void TimerTicker::start()
{
    timer_.start();
}

void TimerTicker::stop()
{
    timer_.stop();
}

bool TimerTicker::isActive() const
{
    return timer_.isActive();
}

} // namespace platform
