#include <gtest/gtest.h>

#include <vector>

#include "platform/video/DamageTracker.h"

namespace video {
namespace {

TEST(DamageTracker, OverlappingAreasBecomeOneAndNothingReachesPastTheWindow) {
    DamageTracker d;
    d.Start(100, 100);
    d.Damage({10, 10, 20, 20});
    d.Damage({60, 60, 10, 10});
    d.Damage({25, 25, 10, 10});    // overlaps the first
    d.Damage({90, -5, 30, 10});    // half outside
    d.Damage({200, 200, 10, 10});  // wholly outside
    d.Damage({40, 40, 0, 10});     // no width
    EXPECT_EQ(d.Areas(),
              (std::vector<PixelBox>{{60, 60, 10, 10}, {10, 10, 25, 25}, {90, 0, 10, 5}}));
    EXPECT_EQ(d.Pixels(), 100u + 625u + 50u);
    // Areas that only touch stay apart: no pixel is in both.
    d.Start(100, 100);
    d.Damage({0, 0, 10, 10});
    d.Damage({10, 0, 10, 10});
    EXPECT_EQ(d.Areas().size(), 2u);
    // An area that joins two others takes them both in.
    d.Damage({5, 5, 10, 10});
    EXPECT_EQ(d.Areas(), (std::vector<PixelBox>{{0, 0, 20, 15}}));
}

TEST(DamageTracker, PastAHandfulOfAreasTheyAreDrawnAsOne) {
    DamageTracker d;
    d.Start(1000, 1000);
    for (int i = 0; i < static_cast<int>(DamageTracker::kMaxAreas); ++i)
        d.Damage({i * 20, 0, 5, 5});
    EXPECT_EQ(d.Areas().size(), DamageTracker::kMaxAreas);
    d.Damage({0, 500, 5, 5});
    EXPECT_EQ(d.Areas(), (std::vector<PixelBox>{{0, 0, 145, 505}}));
}

TEST(DamageTracker, ClippingPaysUpToHalfTheWindow) {
    DamageTracker d;
    d.Start(100, 100);
    EXPECT_TRUE(d.PaysToClip());  // nothing changed
    d.Damage({0, 0, 100, 50});
    EXPECT_TRUE(d.PaysToClip());
    d.Damage({0, 50, 1, 1});
    EXPECT_FALSE(d.PaysToClip());
}

// Draws compared in order: one that differs damages where it was and where it is; one
// alike in both frames damages nothing; the longer frame's extra draws damage their place.
TEST(DamageTracker, ADrawThatDiffersDamagesWhereItWasAndWhereItIs) {
    const std::vector<PixelBox> was = {{0, 0, 10, 10}, {50, 50, 10, 10}, {80, 0, 5, 5}};
    const std::vector<PixelBox> now = {{0, 0, 10, 10}, {30, 30, 10, 10}};
    const std::vector<bool> alike = {true, false};
    DamageTracker d;
    d.Start(100, 100);
    d.Compare(
        now.size(), was.size(), [&](std::size_t i) { return static_cast<bool>(alike[i]); },
        [&](std::size_t i) { return now[i]; }, [&](std::size_t i) { return was[i]; });
    EXPECT_EQ(d.Areas(),
              (std::vector<PixelBox>{{50, 50, 10, 10}, {30, 30, 10, 10}, {80, 0, 5, 5}}));
}

TEST(PixelBox, MeetsWithinAndWithFollowWholePixels) {
    const PixelBox a{0, 0, 10, 10};
    EXPECT_TRUE(a.Meets({9, 9, 5, 5}));
    EXPECT_FALSE(a.Meets({10, 0, 5, 5}));  // touching
    EXPECT_FALSE(a.Meets({2, 2, 0, 5}));   // empty
    EXPECT_EQ(a.Within({5, -5, 10, 10}), (PixelBox{5, 0, 5, 5}));
    EXPECT_EQ(a.Within({20, 20, 1, 1}), PixelBox{});
    EXPECT_EQ(a.With({20, 20, 5, 5}), (PixelBox{0, 0, 25, 25}));
    EXPECT_EQ(a.With({}), a);
    EXPECT_EQ(PixelBox{}.With({}), PixelBox{});
}

}  // namespace
}  // namespace video
