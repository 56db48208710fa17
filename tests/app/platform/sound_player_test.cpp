#include "platform/linux/canberra_sound_player.h"

#include <chrono>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

TEST(CanberraSoundPlayer, VolumesBecomeDecibels)
{
    const struct {
        double volume;
        const char *db;
    } cases[] = {{1.0, "0.00"},   {0.4, "-7.96"},   {0.3, "-10.46"}, {2.0, "0.00"},
                 {0.0, "-96.00"}, {-1.0, "-96.00"}, {NAN, "-96.00"}, {1e-9, "-96.00"}};
    for (const auto &c : cases)
        EXPECT_EQ(platform::CanberraSoundPlayer::decibels(c.volume), QString::fromLatin1(c.db)) << c.volume;
}

TEST(CanberraSoundPlayer, TwoDistinctThemeSounds)
{
    EXPECT_STRNE(platform::CanberraSoundPlayer::eventID(platform::EventSound::attempt),
                 platform::CanberraSoundPlayer::eventID(platform::EventSound::segment));
}

TEST(CanberraSoundPlayer, PlayingWithoutASoundServiceNeitherBlocksNorFails)
{
    // No sound service runs for the tests: every sound comes back, the first one (which
    // looks for the service) included, and the player stays usable. A hang would hold the
    // engine's beat, so it shows here as a failure rather than as the test's time running out.
    auto player = std::make_shared<platform::CanberraSoundPlayer>();
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> played = done->get_future();
    std::thread([player, done] {
        for (int i = 0; i < 3; ++i) {
            player->play(platform::EventSound::attempt, 0.3);
            player->play(platform::EventSound::segment, 0.4);
        }
        done->set_value();
    }).detach();
    EXPECT_EQ(played.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

} // namespace
