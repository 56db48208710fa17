#pragma once

// A sound player that only records what it was asked to play.

#include "platform/sound_player.h"

#include <QList>

namespace fakes {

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

} // namespace fakes
