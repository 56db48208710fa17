#pragma once

#include "platform/sound_player.h"

#include <QString>

struct ca_context;

namespace platform {

// Plays the event sounds of the desktop's sound theme through libcanberra. Where there is no
// sound service (or no such sound in the theme) nothing is heard and nothing fails.
class CanberraSoundPlayer final : public SoundPlayer {
public:
    CanberraSoundPlayer();
    ~CanberraSoundPlayer() override;

    void play(EventSound sound, double volume) override;

    // The sound theme's name for an event.
    static const char *eventID(EventSound sound);
    // A volume from 0 to 1 as the decibel text the sound service expects ("-7.96").
    static QString decibels(double volume);

private:
    bool ensureContext();

    ca_context *context_ = nullptr;
    bool failed_ = false;
};

} // namespace platform
