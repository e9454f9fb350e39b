// The loop as a page runs it: one Step per display refresh, never waiting. An unchanged
// frame is not drawn, a picture that arrived late (Exposed) has the next one drawn, a
// resized page gives the screen the window's safe area, and a hidden page runs no
// frames until it is shown again.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "GameLoop.h"
#include "platform/core/Log.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"
#include "platform/video/Renderer.h"
#include "platform/video/Window.h"

namespace {

// A page's window and renderer: events are handed in by the test, presents and waits are
// counted.
class PageRenderer final : public video::Window, public video::Renderer {
  public:
    int Width() const override { return width; }
    int Height() const override { return height; }
    video::RectF SafeArea() const override { return safeArea; }
    void BeginFrame(video::RGBA) override {}
    void DrawSprite(const video::SpriteDraw&) override {}
    void DrawText(const video::TextDraw&) override {}
    void EndFrame() override { ++presents; }
    bool Screenshot(const std::string&, std::string&) override { return false; }
    void PollEvents(std::vector<video::InputEvent>& out) override {
        out.insert(out.end(), pending.begin(), pending.end());
        pending.clear();
    }
    void WaitEvents(int) override { ++waits; }
    bool IsHeadless() const override { return false; }
    void ToggleFullScreen() override { ++fullScreenToggles; }

    int width = 540, height = 960;
    video::RectF safeArea{0, 0, 540, 960};
    std::vector<video::InputEvent> pending;
    int presents = 0, waits = 0, fullScreenToggles = 0;
};

class PagedLoop : public ::testing::Test {
  protected:
    PagedLoop() {
        core::Log::SetConsole(false);
        world.RegisterScene(0, [](engine::Engine& e) {
            engine::Node& canvas = e.CreateNode("Canvas");
            canvas.AddComponent<engine::Canvas>();
            canvas.AddComponent<engine::RectTransform>();
            engine::Node& still = canvas.AddChild("Still");
            still.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {200, 100});
            still.AddComponent<engine::Image>();
        });
        world.LoadSceneNow(0);
        options.externallyPaced = true;
        // Long enough that no refresh of an unchanged screen falls inside a test.
        options.refreshSeconds = 1e9;
    }
    ~PagedLoop() override { core::Log::SetConsole(true); }

    app::GameLoop& Loop() {
        if (!loop) {
            loop = std::make_unique<app::GameLoop>(world, renderer, renderer, options, nullptr);
            EXPECT_EQ(loop->Begin(), std::nullopt);
        }
        return *loop;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(Loop().Step(), std::nullopt);
    }

    engine::Engine world;
    PageRenderer renderer;
    app::LoopOptions options;
    std::unique_ptr<app::GameLoop> loop;
};

TEST_F(PagedLoop, AnUnchangedFrameIsNeitherDrawnNorWaitedForUntilThePictureIsExposed) {
    Loop();
    EXPECT_EQ(renderer.presents, 1) << "the scene as loaded";
    Steps(5);
    EXPECT_EQ(renderer.presents, 1);
    EXPECT_EQ(Loop().FramesRun(), 5u);
    EXPECT_EQ(renderer.waits, 0) << "a page's loop must never wait";

    renderer.pending.push_back({video::InputKind::Exposed});
    Steps(1);
    EXPECT_EQ(renderer.presents, 2);
    Steps(3);
    EXPECT_EQ(renderer.presents, 2);
    EXPECT_EQ(renderer.waits, 0);
}

TEST_F(PagedLoop, AResizedPageGivesTheScreenTheRenderersSafeArea) {
    options.screenFollowsWindow = true;
    Loop();
    renderer.width = 800;
    renderer.height = 1600;
    renderer.safeArea = {0, 40, 800, 1500};  // a notch at the top, a bar at the bottom
    renderer.pending.push_back({video::InputKind::Resized});
    Steps(1);
    const engine::ScreenInfo& screen = world.Device().Screen();
    EXPECT_EQ(screen.width, 800);
    EXPECT_EQ(screen.height, 1600);
    EXPECT_EQ(screen.safeArea, (engine::Rect{0, 40, 800, 1500}));
    EXPECT_EQ(renderer.presents, 2) << "the new size is drawn at once";
}

TEST_F(PagedLoop, AHiddenPageRunsNoFramesUntilItIsShownAgain) {
    Steps(2);
    renderer.pending.push_back({video::InputKind::Hidden});
    Steps(4);
    EXPECT_EQ(Loop().FramesRun(), 2u);
    EXPECT_EQ(renderer.waits, 0);
    renderer.pending.push_back({video::InputKind::Shown});
    Steps(1);
    EXPECT_EQ(Loop().FramesRun(), 3u);
    EXPECT_EQ(renderer.presents, 2) << "shown again, the screen is drawn anew";
}

// The window's keys reach the game through the loop: Escape presses the button marked for
// it, F11 toggles the window's full screen, and no key ends the loop.
TEST_F(PagedLoop, TheWindowsKeysReachTheGameAndNoneOfThemQuits) {
    int closes = 0;
    engine::Node& close = world.Find("Canvas")->AddChild("Close");
    close.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0, 500}, {140, 140});
    close.AddComponent<engine::Image>();
    close.AddComponent<engine::Button>().AddListener([&closes] { ++closes; });
    close.AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Back;
    Loop();
    using video::InputKind;
    using video::Key;
    for (const Key key : {Key::Escape, Key::Enter, Key::Space, Key::FullScreen, Key::Escape})
        renderer.pending.push_back({InputKind::Key, 0, 0, key});
    renderer.pending.push_back({InputKind::Key, 0, 0, Key::Digit, 1});
    Steps(3);
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(renderer.fullScreenToggles, 1);
    EXPECT_EQ(Loop().FramesRun(), 3u) << "a key ended the loop";
}

}  // namespace
