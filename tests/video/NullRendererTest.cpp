/*
 * Checks the headless renderer and window: draws are only counted, a screenshot is refused with
 * advice on how to get one, and the window reports its given size and no input.
 */
#include <gtest/gtest.h>

#include "platform/video/null/NullRenderer.h"
#include "platform/video/null/NullWindow.h"

namespace video {
namespace {

TEST(NullRenderer, CountsDrawsPerFrameAndInAll) {
    NullRenderer r;
    for (int frame = 0; frame < 2; ++frame) {
        r.BeginFrame({});
        r.DrawSprite({});
        r.DrawSprite({});
        r.DrawText({});
        r.EndFrame();
    }
    // The third frame is left open on purpose: per-frame counts have started again (1 sprite, 0
    // texts), totals run on (2 * 2 + 1 = 5 sprites, 2 * 1 = 2 texts), and Frames() counts only
    // ended frames, so 2.
    r.BeginFrame({});
    r.DrawSprite({});
    EXPECT_EQ(r.SpriteDraws(), 1);
    EXPECT_EQ(r.TextDraws(), 0);
    EXPECT_EQ(r.TotalSpriteDraws(), 5);
    EXPECT_EQ(r.TotalTextDraws(), 2);
    EXPECT_EQ(r.Frames(), 2);
}

TEST(NullRenderer, ScreenshotExplainsHowToGetOne) {
    NullRenderer r;
    std::string error;
    EXPECT_FALSE(r.Screenshot("/tmp/never-written.png", error));
    // Only the two remedies are matched, so the rest of the message can be reworded freely.
    EXPECT_NE(error.find("without --headless"), std::string::npos) << error;
    EXPECT_NE(error.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << error;
}

TEST(NullWindow, HasTheSizeItWasGivenAndNoEvents) {
    NullWindow w(720, 1280);
    EXPECT_TRUE(w.IsHeadless());
    EXPECT_EQ(w.Width(), 720);
    EXPECT_EQ(w.Height(), 1280);
    // No insets: the safe area is the whole window.
    const RectF all{0, 0, 720, 1280};
    EXPECT_EQ(w.SafeArea(), all);
    std::vector<InputEvent> events;
    w.PollEvents(events);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace video
