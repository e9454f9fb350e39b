#include <gtest/gtest.h>

#include "platform/video/FramePacer.h"

namespace video {
namespace {

constexpr double kPeriod = 1.0 / 50;  // 20 ms, round numbers

// Plays frames whose work takes the given times; the loop sleeps what the pacer
// says and returns the present times.
std::vector<double> Play(FramePacer& pacer, const std::vector<double>& work, double start = 10.0) {
    std::vector<double> presents;
    double now = start;
    for (double w : work) {
        now += w;
        now += pacer.WaitBeforePresent(now);
        presents.push_back(now);
    }
    return presents;
}

TEST(FramePacer, PresentsOnAFixedCadenceWhateverTheWorkTakes) {
    FramePacer pacer(50);
    const auto presents = Play(pacer, {0.001, 0.002, 0.015, 0.0005, 0.019, 0.010});
    for (size_t i = 1; i < presents.size(); ++i)
        EXPECT_NEAR(presents[i] - presents[0], static_cast<double>(i) * kPeriod, 1e-9)
            << "frame " << i;
}

TEST(FramePacer, SlightlyLateFrameKeepsTheCadence) {
    FramePacer pacer(50);
    // The third frame overruns by 5 ms; the fourth gets a shorter sleep and is
    // back on the grid, so the average rate holds.
    const auto presents = Play(pacer, {0.001, 0.005, 0.025, 0.001});
    EXPECT_NEAR(presents[2] - presents[0], 2 * kPeriod + 0.005, 1e-9);
    EXPECT_NEAR(presents[3] - presents[0], 3 * kPeriod, 1e-9);
}

TEST(FramePacer, LongStallResynchronisesInsteadOfBursting) {
    FramePacer pacer(50);
    // A 500 ms stall (window dragged, minimised): the next frames are spaced by
    // a full period from the stall, not presented back to back to catch up.
    const auto presents = Play(pacer, {0.001, 0.001, 0.5, 0.001, 0.001});
    EXPECT_NEAR(presents[3] - presents[2], kPeriod, 1e-9);
    EXPECT_NEAR(presents[4] - presents[3], kPeriod, 1e-9);
}

TEST(FramePacer, DisabledNeverWaits) {
    FramePacer pacer(0);
    EXPECT_FALSE(pacer.Enabled());
    for (double t : {0.0, 0.0001, 0.0002}) EXPECT_EQ(pacer.WaitBeforePresent(t), 0);
}

TEST(FramePacer, ChangingTheRateStartsAFreshCadence) {
    FramePacer pacer(50);
    Play(pacer, {0.001, 0.001});
    pacer.SetRate(25);
    const auto presents = Play(pacer, {0.001, 0.001, 0.001}, 20.0);
    EXPECT_NEAR(presents[1] - presents[0], 0.04, 1e-9);
    EXPECT_NEAR(presents[2] - presents[1], 0.04, 1e-9);
}

}  // namespace
}  // namespace video
