#pragma once

#include <QString>

namespace platform {

// The two short event sounds of a session.
enum class EventSound {
    // A blocked application or site was reached.
    attempt,
    // A segment of the plan changed or the session finished.
    segment,
};

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the sound at `volume` (0 to 1) without waiting for it. Silent when the system has
    // no sound service or no such sound.
    virtual void play(EventSound sound, double volume) = 0;
};

} // namespace platform
