/*
 * Each class replaces one platform service with plain fields: setters of state are public for the
 * test, and calls from the program end up in lists, counters or flags. Nothing reaches the system,
 * and hot key presses and ticks come only when the test calls `press()` or `fire()`. The classes
 * share no state with each other.
 */
#pragma once

// Small in-memory stand-ins for the platform services that only record what they were asked.

#include "platform/hot_key.h"
#include "platform/instance_lock.h"
#include "platform/motion_setting.h"
#include "platform/process_launcher.h"
#include "platform/sound_player.h"
#include "platform/ticker.h"
#include "platform/watchdog_agent.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace fakes {

class FakeMotionSetting final : public platform::MotionSetting {
public:
    // Inside the parentheses `reduce` is the parameter, outside it is the field; the test may
    // change the field later.
    explicit FakeMotionSetting(bool reduce = false) : reduce(reduce) {}
    bool reduce;
    bool reduceMotion() const override { return reduce; }
};

class FakeProcessLauncher final : public platform::ProcessLauncher {
public:
    struct Launch {
        QString program;
        QStringList arguments;
        bool operator==(const Launch &) const = default;
    };
    // Launches in call order, repeated ones included; the defaulted comparison lets a test compare
    // whole entries.
    QList<Launch> launches;

    void startDetached(const QString &program, const QStringList &arguments) override
    {
        launches.append({program, arguments});
    }
};

class FakeSoundPlayer final : public platform::SoundPlayer {
public:
    struct Played {
        platform::EventSound sound;
        double volume = 0;
        bool operator==(const Played &) const = default;
    };
    QList<Played> played;

    void play(platform::EventSound sound, double volume) override { played.append({sound, volume}); }
};

// `installed` follows the latest call, while `calls` keeps the full order, so install, remove,
// install leaves three entries and `installed` true.
class FakeWatchdogAgent final : public platform::WatchdogAgent {
public:
    enum class Call { install, remove };
    QList<Call> calls;
    // From the latest install; remove leaves it as it was.
    QStringList lastExtraArguments;
    bool installed = false;

    void install(const QStringList &extraArguments) override
    {
        calls.append(Call::install);
        lastExtraArguments = extraArguments;
        installed = true;
    }
    void remove() override
    {
        calls.append(Call::remove);
        installed = false;
    }
};

// The beat never runs on its own: the test calls `fire()`.
class FakeTicker final : public platform::Ticker {
    Q_OBJECT
public:
    using platform::Ticker::Ticker;
    // Counts calls, not changes of state: two starts in a row give 2 while the beat is simply
    // active.
    int starts = 0;
    int stops = 0;

    void start() override
    {
        ++starts;
        active_ = true;
    }
    void stop() override
    {
        ++stops;
        active_ = false;
    }
    bool isActive() const override { return active_; }
    // Emits one tick when the beat is running; returns whether it did.
    bool fire()
    {
        if (!active_)
            return false;
        emit tick();
        return true;
    }

private:
    bool active_ = false;
};

class FakeHotKey final : public platform::HotKey {
    Q_OBJECT
public:
    using platform::HotKey::HotKey;
    bool registered = true;
    bool takenByDesktop = false;

    bool isRegistered() const override { return registered; }
    bool isTakenByDesktop() const override { return takenByDesktop; }
    // Emits whatever `registered` and `takenByDesktop` say.
    void press() { emit pressed(); }
};

class FakeInstanceLock final : public platform::InstanceLock {
public:
    // Set to make another process the holder.
    bool heldElsewhere = false;
    // Set when the lock cannot be taken at all.
    bool unavailable = false;

    Attempt tryLock() override
    {
        // A lock already held wins over both flags, so setting them later does not take it away;
        // they matter again after `unlock()`. With both flags set, the answer is heldElsewhere.
        if (held_)
            return Attempt::held;
        if (heldElsewhere)
            return Attempt::heldElsewhere;
        if (unavailable)
            return Attempt::unavailable;
        held_ = true;
        return Attempt::held;
    }
    bool isHeld() const override { return held_; }
    void unlock() override { held_ = false; }

private:
    bool held_ = false;
};

} // namespace fakes
