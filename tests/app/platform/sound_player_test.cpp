#include "platform/canberra_sound_player.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

TEST(CanberraSoundPlayer, VolumesBecomeDecibels)
{
    const struct {
        double volume;
        const char *db;
    } cases[] = {{1.0, "0.00"}, {0.4, "-7.96"}, {0.3, "-10.46"}, {2.0, "0.00"},
                 {0.0, "-96.00"}, {-1.0, "-96.00"}, {NAN, "-96.00"}, {1e-9, "-96.00"}};
    for (const auto &c : cases)
        EXPECT_EQ(platform::CanberraSoundPlayer::decibels(c.volume), QString::fromLatin1(c.db)) << c.volume;
}

TEST(CanberraSoundPlayer, TwoDistinctThemeSounds)
{
    EXPECT_STRNE(platform::CanberraSoundPlayer::eventID(platform::EventSound::attempt),
                 platform::CanberraSoundPlayer::eventID(platform::EventSound::segment));
}

TEST(CanberraSoundPlayer, PlayingWithoutASoundServiceIsSilent)
{
    // No sound service runs for the tests: playing must neither block nor fail.
    platform::CanberraSoundPlayer player;
    player.play(platform::EventSound::attempt, 0.3);
    player.play(platform::EventSound::segment, 0.4);
    SUCCEED();
}

} // namespace
