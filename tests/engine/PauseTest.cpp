// The game's pause (an ad on the screen, the window hidden): what stands still while a
// hold lives, what goes on, and holds that nest, pause the sound once and may outlive
// their engine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/engine/Tween.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Routine;
using engine::Wait;
using enginetest::kFrame;

// Everything of a scene that counts time: per-frame movement, a routine's waits and
// its frame-by-frame steps, a timed call, a tween on its node; and a tap counter.
class Clockwork : public engine::ComponentOf<Clockwork> {
  public:
    // Adds up the scene's time step by step, so it shows a pause that lets through even one step.
    float moved = 0;
    float unscaledMoved = 0;
    int waits = 0;
    int frameSteps = 0;
    int calls = 0;
    // Neither routine ends by itself; each counts how often it was resumed.
    Routine EveryTenth() {
        for (;;) {
            co_await Wait(0.1f);
            ++waits;
        }
    }
    Routine EveryFrame() {
        for (;;) {
            co_await engine::NextFrame();
            ++frameSteps;
        }
    }
    void Call() { ++calls; }
    const engine::MethodTable* Methods() const override {
        // Lets Invoke find the method by its name. Static, so the pointer returned stays valid
        // after the call.
        static const auto table = engine::MethodTableOf<Clockwork>().Add("Call", &Clockwork::Call);
        return &table;
    }

  protected:
    // Goes on being called under a pause, with a scaled step of zero: moved stands still while
    // unscaledMoved grows.
    void Update() override {
        moved += engine::DeltaTime();
        unscaledMoved += engine::World().UnscaledDeltaTime();
    }
};

struct State {
    double time;
    float moved;
    int waits, frameSteps, calls;
    float x;
    // Compares floats exactly, so the slightest drift under a pause fails.
    bool operator==(const State&) const = default;
};

State Read(const Engine& world, const Clockwork& c, const Node& n) {
    return {world.Time(), c.moved, c.waits, c.frameSteps, c.calls, n.Position().x};
}

TEST(EnginePause, TheScenesTimeStandsStillUnderAHoldAndGoesOnWhereItStopped) {
    // Declared before the engine, which holds a pointer to it and ends its pause of the sound when
    // destroyed.
    audio::RecordingAudio sound;
    engine::EngineConfig config;
    config.services.audio = &sound;
    Engine world(config);
    Node& node = world.CreateNode("Clockwork");
    auto& clock = node.AddComponent<Clockwork>();
    world.Frame(kFrame);
    clock.StartCoroutine(clock.EveryTenth());
    clock.StartCoroutine(clock.EveryFrame());
    clock.Invoke("Call", 0.5f);
    engine::Tweens().MoveX(node, 100, 1.0f).SetEase(engine::Ease::Linear);
    world.Advance(0.25, kFrame);
    const State before = Read(world, clock, node);
    // Shows that the clocks were running; otherwise standing still later would prove nothing.
    // Waits end at 0.1 and 0.2 s.
    ASSERT_EQ(before.waits, 2);
    ASSERT_GT(before.x, 0);

    engine::GamePause pause = world.Pause();
    EXPECT_TRUE(world.Paused());
    EXPECT_TRUE(sound.Paused());
    const double unscaled = world.UnscaledTime();
    const float unscaledMoved = clock.unscaledMoved;
    world.Advance(31, kFrame);  // longer than a level
    EXPECT_EQ(Read(world, clock, node), before) << "nothing of the scene moved on";
    EXPECT_NEAR(world.UnscaledTime() - unscaled, 31, 1e-6);
    // Looser than the check on the engine's clock, since many small steps were summed in a float.
    EXPECT_NEAR(clock.unscaledMoved - unscaledMoved, 31, 1e-3) << "Update runs on";

    pause.Release();
    EXPECT_FALSE(world.Paused());
    EXPECT_FALSE(sound.Paused());
    // Another 0.25 s makes 0.5 s of scene time since the start: five waits of 0.1 s, the call just
    // due, and half of the tween's 100 units.
    world.Advance(0.25, kFrame);
    EXPECT_NEAR(world.Time(), before.time + 0.25, 1e-6) << "the time paused does not count";
    EXPECT_EQ(clock.waits, 5);
    EXPECT_EQ(clock.calls, 1) << "due 0.5 s after it was asked for, in the scene's time";
    EXPECT_NEAR(node.Position().x, 50, 1) << "the tween goes on where it stopped";
}

TEST(EnginePause, HoldsNestPauseTheSoundOnceMoveAndMayOutliveTheirEngine) {
    audio::RecordingAudio sound;
    engine::EngineConfig config;
    config.services.audio = &sound;
    // Declared outside the block so that it is destroyed after the engine it holds.
    engine::GamePause outliving;
    {
        Engine world(config);
        engine::GamePause hidden = world.Pause();
        engine::GamePause ad = world.Pause();
        EXPECT_EQ(sound.events.size(), 1u) << "one pause of the sound for both";
        hidden.Release();
        EXPECT_TRUE(world.Paused()) << "the ad still holds it";
        EXPECT_TRUE(sound.Paused());
        // Moving hands the hold on without a release in between, and the source is left holding
        // nothing.
        engine::GamePause moved(std::move(ad));
        EXPECT_FALSE(ad.Holding());
        EXPECT_TRUE(moved.Holding());
        // Assigning an empty hold lets go of the one held before. It was the last, so game and
        // sound go on.
        moved = engine::GamePause();
        EXPECT_FALSE(world.Paused());
        EXPECT_FALSE(sound.Paused());
        // Held until the block ends, so the engine is destroyed while still paused.
        outliving = world.Pause();
        EXPECT_TRUE(sound.Paused());
    }
    EXPECT_FALSE(sound.Paused()) << "the engine's end ends its pause of the sound";
    outliving.Release();  // the engine is gone: nothing to do, nothing to touch
    EXPECT_FALSE(sound.Paused());
}

}  // namespace
