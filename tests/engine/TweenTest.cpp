// Tweens and sequences on the game clock at fixed 1/60 s frames.

#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Widgets.h"

namespace {

using engine::Ease;
using engine::Engine;
using engine::LoopType;
using engine::Node;
using engine::Vec3;
using enginetest::kFrame;

struct EngineTweens : ::testing::Test {
    Engine engine;
    Node* node = nullptr;
    void SetUp() override { node = &engine.CreateNode("Target"); }
    // Frames until `done` turns true, at most `limit`.
    int FramesUntil(const bool& done, int limit = 100000) {
        for (int i = 1; i <= limit; ++i) {
            engine.Frame(kFrame);
            if (done) return i;
        }
        return -1;
    }
};

// Four steps of 0.3 s take 1.2 s, which is 72 frames. As a float 0.3 is slightly more than 18
// frames, so the sum lies just past 1.2 s, and the sequence must still end on frame 72 and not on
// 73.
TEST_F(EngineTweens, PulseSequenceCompletesOnceOnFrame72AtExactlyOne) {
    int completions = 0;
    bool done = false;
    uint64_t completedOnFrame = 0;
    engine.Tweens().Pulse(*node, {0.8f, 1.0f, 0.8f, 1.0f}, 0.3f).OnComplete([&] {
        ++completions;
        done = true;
        completedOnFrame = engine.FrameCount();
    });
    EXPECT_EQ(FramesUntil(done), 72);
    EXPECT_EQ(completedOnFrame, 72u);
    // Exact equality requires the last step to set its end value itself and not a result of
    // interpolation that is merely close.
    EXPECT_EQ(node->LocalScale(), Vec3::One());  // exactly, not nearly
    // Runs well past the end to catch a second completion or a sequence that stays in the manager.
    engine.Advance(2.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(EngineTweens, PulseHitsEachStepValueAtItsBoundary) {
    engine.Tweens().Pulse(*node, {0.8f, 1.0f, 0.8f, 1.0f}, 0.3f);
    // Pairs of frame and scale: each 0.3 s step takes 18 frames. The frame counter below runs on
    // across the pairs, so the frames are counted from the start of the pulse.
    const std::vector<std::pair<int, float>> expected = {
        {18, 0.8f}, {36, 1.0f}, {54, 0.8f}, {72, 1.0f}};
    int frame = 0;
    for (auto [at, scale] : expected) {
        while (frame < at) {
            engine.Frame(kFrame);
            ++frame;
        }
        EXPECT_FLOAT_EQ(node->LocalScale().x, scale) << "frame " << at;
    }
    // Between boundaries the value moves, with the default ease.
    Node& other = engine.CreateNode("Other");
    engine.Tweens().Scale(other, {2, 2, 2}, 1.0f);
    engine.Advance(0.25);
    // The scale goes from 1 to 2, so it is 1 plus the eased fraction at a quarter of the time.
    EXPECT_NEAR(other.LocalScale().x, 1.0f + engine::EaseValue(engine::kDefaultEase, 0.25f), 1e-4f);
}

TEST_F(EngineTweens, LoopsRestartYoyoAndForever) {
    struct Case {
        const char* name;
        // The total number of plays, not of repeats; -1 means without end.
        int loops;
        LoopType type;
        // Times count from the start and must rise, because the test advances by the difference
        // between neighbours. At 1.25 s the second play is a quarter through: restart gives 2.5,
        // while yoyo runs back from 10 and gives 7.5. A finished restart rests at 10 and does not
        // jump back to 0.
        std::vector<std::pair<double, float>> samples;  // time -> x
        int completions;
    };
    // Linear 0 -> 10 over 1 s.
    const std::vector<Case> cases = {
        {"restart three times",
         3,
         LoopType::Restart,
         {{0.5, 5}, {1.25, 2.5}, {2.75, 7.5}, {3.0, 10}, {4.0, 10}},
         1},
        {"yoyo twice ends at the start",
         2,
         LoopType::Yoyo,
         {{0.5, 5}, {1.25, 7.5}, {2.0, 0}, {3.0, 0}},
         1},
        {"yoyo three times ends at the end",
         3,
         LoopType::Yoyo,
         {{1.5, 5}, {2.25, 2.5}, {3.0, 10}},
         1},
        {"forever keeps going", -1, LoopType::Restart, {{0.5, 5}, {100.25, 2.5}, {200.75, 7.5}}, 0},
        {"forever yoyo", -1, LoopType::Yoyo, {{0.5, 5}, {101.25, 7.5}, {200.25, 2.5}}, 0},
    };
    for (const Case& c : cases) {
        // Each case has its own engine, so the active count below speaks of this one tween.
        Engine e;
        Node& n = e.CreateNode("N");
        int completions = 0;
        e.Tweens()
            .LocalMove(n, {10, 0, 0}, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completions; });
        double now = 0;
        for (auto [at, x] : c.samples) {
            e.Advance(at - now);
            now = at;
            EXPECT_NEAR(n.LocalPosition().x, x, 1e-3f) << c.name << " at " << at;
        }
        EXPECT_EQ(completions, c.completions) << c.name;
        // A finite tween must have left the manager by its last sample, which is at or after its
        // end; an endless one must still be there.
        if (c.loops > 0)
            EXPECT_EQ(e.Tweens().ActiveCount(), 0u) << c.name;
        else
            EXPECT_EQ(e.Tweens().ActiveCount(), 1u) << c.name;
    }
}

// One play lasts 0.5 s, so three take 1.5 s. Small frames meet each step separately, while the 10
// s frame has to work through all three plays at once without skipping or merging a callback.
TEST_F(EngineTweens, LoopedSequenceRunsItsStepsOncePerLoopEvenWhenOneFrameSpansThemAll) {
    for (double frame : {kFrame, 10.0}) {
        Engine e;
        Node& n = e.CreateNode("N");
        int callbacks = 0, innerCompletions = 0, completions = 0;
        engine::Sequence& s = e.Tweens().NewSequence();
        // This callback belongs to the inner tween and fires once in every play, unlike the
        // completion of the sequence, which comes once after the last.
        s.Append(e.Tweens().Scale(n, {2, 2, 2}, 0.5f).OnComplete([&] { ++innerCompletions; }));
        s.AppendCallback([&] { ++callbacks; });
        s.SetLoops(3).OnComplete([&] { ++completions; });
        // The large frame is passed straight to Frame, so that one call covers the entire
        // sequence; the small one goes to Advance as its step size.
        if (frame > 2.0)
            e.Frame(frame);
        else
            e.Advance(2.0, frame);
        EXPECT_EQ(callbacks, 3) << "frame " << frame;
        EXPECT_EQ(innerCompletions, 3) << "frame " << frame;
        EXPECT_EQ(completions, 1) << "frame " << frame;
        EXPECT_EQ(n.LocalScale(), (Vec3{2, 2, 2})) << "frame " << frame;
    }
}

TEST_F(EngineTweens, JoinRunsAlongsideAndIntervalsWait) {
    engine::Sequence& s = engine.Tweens().NewSequence();
    s.Append(engine.Tweens().Scale(*node, {2, 2, 2}, 1.0f).SetEase(Ease::Linear))
        .Join(engine.Tweens().Rotate(*node, {0, 0, 90}, 1.0f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .Append(engine.Tweens().LocalMove(*node, {10, 0, 0}, 1.0f).SetEase(Ease::Linear));
    // The joined rotation shares the first second with the scale and adds nothing: 1 + 0.5 + 1 =
    // 2.5. The move therefore starts at 1.5 s.
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    engine.Advance(0.5);
    EXPECT_NEAR(node->LocalScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(node->LocalEulerAngles().z, 45.0f, 1e-3f);
    // The move was created together with the others, but once appended it follows the sequence and
    // must not start on its own.
    EXPECT_EQ(node->LocalPosition().x, 0.0f);
    engine.Advance(0.75);  // 1.25: inside the interval
    EXPECT_EQ(node->LocalScale().x, 2.0f);
    EXPECT_EQ(node->LocalEulerAngles().z, 90.0f);
    EXPECT_EQ(node->LocalPosition().x, 0.0f);
    engine.Advance(0.75);  // 2.0: halfway through the move
    EXPECT_NEAR(node->LocalPosition().x, 5.0f, 1e-3f);
    // Reaches 2.5 s, the end of the sequence, so the position must be exactly 10.
    engine.Advance(0.5);
    EXPECT_EQ(node->LocalPosition().x, 10.0f);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(EngineTweens, YoyoSequencePlaysBackToTheStart) {
    engine::Sequence& s = engine.Tweens().NewSequence();
    // The second step has to start from where the first one ends, not from the scale at creation.
    // At 1.5 s that gives 2 + 0.5 * (3 - 2) = 2.5; starting from 1 would give 2.
    s.Append(engine.Tweens().Scale(*node, {2, 2, 2}, 1.0f).SetEase(Ease::Linear))
        .Append(engine.Tweens().Scale(*node, {3, 3, 3}, 1.0f).SetEase(Ease::Linear));
    s.SetLoops(2, LoopType::Yoyo);
    engine.Advance(1.5);
    EXPECT_NEAR(node->LocalScale().x, 2.5f, 1e-3f);
    engine.Advance(1.0);  // 0.5 s into the way back: sequence time 1.5
    EXPECT_NEAR(node->LocalScale().x, 2.5f, 1e-3f);
    engine.Advance(1.0);  // sequence time 0.5
    EXPECT_NEAR(node->LocalScale().x, 1.5f, 1e-3f);
    // This is 4.5 s in, past the 4 s of both ways, so the scale is back at exactly 1.
    engine.Advance(1.0);
    EXPECT_EQ(node->LocalScale().x, 1.0f);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

// Both steps write the same scale, so when one frame finishes one step and enters the other, the
// value of the step that is current must be the one that remains.
TEST_F(EngineTweens, YoyoSequenceWithUnevenFramesKeepsTheLaterStepsValue) {
    // Up to 2 and back to 1, 0.3 s each; the frames do not fall on the step boundaries.
    engine::Sequence& s = engine.Tweens().NewSequence();
    s.Append(engine.Tweens().Scale(*node, {2, 2, 2}, 0.3f).SetEase(Ease::Linear))
        .Append(engine.Tweens().Scale(*node, {1, 1, 1}, 0.3f).SetEase(Ease::Linear));
    s.SetLoops(2, LoopType::Yoyo);
    engine.Frame(0.35);  // the first step is over by 0.05 s
    // The second step is 0.05 s into its way from 2 down to 1, about 1.833. Had the finished first
    // step written last, this would be 2.
    EXPECT_NEAR(node->LocalScale().x, 2.0f - 0.05f / 0.3f, 1e-4f);
    engine.Frame(0.53);  // 0.88 s: on the way back, sequence time 0.32
    // This frame crosses the turn at 0.6 s. Sequence time is 1.2 - 0.88 = 0.32, which is 0.02 s
    // into the second step, about 1.933.
    EXPECT_NEAR(node->LocalScale().x, 2.0f - 0.02f / 0.3f, 1e-4f);
    engine.Frame(0.12);  // sequence time 0.2, inside the first step
    EXPECT_NEAR(node->LocalScale().x, 1.0f + 0.2f / 0.3f, 1e-4f);
    // Ends at 1.5 s, beyond the 1.2 s total; the first step, played backwards, must land exactly
    // on its start value.
    engine.Frame(0.5);
    EXPECT_EQ(node->LocalScale().x, 1.0f);
}

TEST_F(EngineTweens, RotationTakesTheShortestWayUnlessAskedOtherwise) {
    struct Case {
        float from, to;
        engine::RotateMode mode;
        // From 350 to 10 the short way is +20, a quarter of which gives 355. From 0 to 270 it is
        // -90, so a quarter gives -22.5, or 337.5. FastBeyond360 keeps the full 720 and reaches
        // 180.
        float quarter;  // angle after a quarter of the time, modulo 360
    };
    const std::vector<Case> cases = {
        {350, 10, engine::RotateMode::Fast, 355},
        {10, 350, engine::RotateMode::Fast, 5},
        {0, 270, engine::RotateMode::Fast, 337.5f},  // -90 is shorter
        {0, 720, engine::RotateMode::FastBeyond360, 180},
    };
    // std::fmod keeps the sign of its first argument, so 360 is added and the remainder taken
    // again: -22.5 becomes 337.5, and 10 goes to 370 and back to 10.
    auto mod360 = [](float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); };
    for (const Case& c : cases) {
        Engine e;
        Node& n = e.CreateNode("N");
        n.SetLocalEulerAngles({0, 0, c.from});
        e.Tweens().Rotate(n, {0, 0, c.to}, 1.0f, c.mode).SetEase(Ease::Linear);
        e.Advance(0.25);
        EXPECT_NEAR(mod360(n.LocalEulerAngles().z), c.quarter, 1e-2f) << c.from << " -> " << c.to;
        e.Advance(1.0);
        // Whatever way it took, the rotation must finish on the angle that was asked for: 270 and
        // not -90, 10 and not 370.
        EXPECT_EQ(n.LocalEulerAngles().z, c.to) << c.from << " -> " << c.to;
    }
}

TEST_F(EngineTweens, ColourAndFadeOfAnImage) {
    engine::Image& image = node->AddComponent<engine::Image>();
    image.color = {1, 1, 1, 1};
    engine.Tweens().Color(image, {1, 0, 0, 0.5f}, 1.0f).SetEase(Ease::Linear);
    engine.Advance(0.5);
    EXPECT_NEAR(image.color.g, 0.5f, 1e-4f);
    // Alpha goes from 1 to 0.5, so halfway it is 0.75.
    EXPECT_NEAR(image.color.a, 0.75f, 1e-4f);
    engine.Advance(0.5);
    EXPECT_EQ(image.color, (engine::Color{1, 0, 0, 0.5f}));

    // Three different channel values, so that a fade which overwrote or mixed them would show.
    image.color = {0.2f, 0.4f, 0.6f, 1};
    engine.Tweens().Fade(image, 0, 1.0f).SetEase(Ease::Linear);
    engine.Advance(0.5);
    EXPECT_NEAR(image.color.a, 0.5f, 1e-4f);
    EXPECT_EQ(image.color.r, 0.2f);  // fading leaves the colour alone
    engine.Advance(0.5);
    EXPECT_EQ(image.color, (engine::Color{0.2f, 0.4f, 0.6f, 0}));
}

TEST_F(EngineTweens, DelayKillAndATweenThatDiesWithItsTarget) {
    int completions = 0;
    // The delay comes before the tween's own second: nothing has moved at 0.5 s, and at 1.0 s half
    // of the move is done.
    engine.Tweens().LocalMove(*node, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    engine.Advance(0.5);
    EXPECT_NEAR(node->LocalPosition().x, 0.0f, 1e-4f);
    engine.Advance(0.5);
    EXPECT_NEAR(node->LocalPosition().x, 5.0f, 1e-3f);

    Node& other = engine.CreateNode("Other");
    engine::Tween& killed =
        engine.Tweens().Scale(other, {2, 2, 2}, 1.0f).OnComplete([&] { ++completions; });
    engine.Advance(0.5);
    killed.Kill();
    // Killing leaves the scale where it was, neither finished nor put back.
    float frozen = other.LocalScale().x;
    engine.Advance(1.0);
    EXPECT_EQ(other.LocalScale().x, frozen);

    // One tween below targets a component and the other the node itself; destroying the node must
    // end both.
    engine::Image& image = other.AddComponent<engine::Image>();
    engine.Tweens().Fade(image, 0, 1.0f).OnComplete([&] { ++completions; });
    engine.Tweens().Scale(other, {3, 3, 3}, 1.0f).OnComplete([&] { ++completions; });
    engine.Advance(0.5);
    engine::Destroy(other);
    engine.Advance(1.0);
    // Covers all three callbacks: neither a kill nor the loss of the target counts as completion.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(EngineTweens, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease ease : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack,
                      Ease::InOutSine}) {
        EXPECT_NEAR(engine::EaseValue(ease, 0), 0.0f, 1e-6f) << static_cast<int>(ease);
        EXPECT_NEAR(engine::EaseValue(ease, 1), 1.0f, 1e-6f) << static_cast<int>(ease);
    }
    // A tween that names no ease uses the one default.
    Node& n = engine.CreateNode("N");
    engine.Tweens().LocalMove(n, {1, 0, 0}, 1.0f);
    engine.Advance(0.5);
    // The move goes from 0 to 1, so the position is the eased fraction itself.
    EXPECT_NEAR(n.LocalPosition().x, engine::EaseValue(engine::kDefaultEase, 0.5f), 1e-4f);
}

// Scene 0 holds "Menu" and the persistent "Keeper", each with a component; scene 1
// has a component that can start a sequence as it wakes. A sequence waits half a
// second and calls back; scene 1 loads in between.
TEST(EngineSequenceOwners, SequenceEndsWithItsOwnerAndOneWithoutAnOwnerWithItsScene) {
    enum class Owner { None, Node, Component };
    struct Case {
        const char* name;
        Owner owner;
        const char* ownerNode;
        // Shows that the owner decides and not the target: a surviving target does not keep the
        // sequence alive.
        bool tweensTheKeeper;
        bool startedByTheNextScene;
        int callbacks;
    };
    const std::vector<Case> cases = {
        {"no owner, started on the scene that is left", Owner::None, nullptr, false, false, 0},
        {"a node of the scene that is left", Owner::Node, "Menu", false, false, 0},
        {"a component of the scene that is left", Owner::Component, "Menu", false, false, 0},
        {"a node of the scene that is left, tweening a persistent node", Owner::Node, "Menu", true,
         false, 0},
        {"a persistent node", Owner::Node, "Keeper", false, false, 1},
        {"a component of a persistent node", Owner::Component, "Keeper", false, false, 1},
        {"no owner, started by the next scene as it wakes", Owner::None, nullptr, false, true, 1},
    };
    using enginetest::Probe;
    for (const Case& c : cases) {
        enginetest::Journal journal;  // outlives the engine, whose tear-down still reports
        Engine e;
        int callbacks = 0;
        // Looks nodes up by name and dereferences them, so it has to run while the scene that
        // holds them is loaded.
        auto start = [&] {
            engine::TweenManager& tweens = e.Tweens();
            Node* owner = c.ownerNode ? e.Find(c.ownerNode) : nullptr;
            engine::Sequence& s = c.owner == Owner::None ? tweens.NewSequence()
                                  : c.owner == Owner::Node
                                      ? tweens.NewSequence(*owner)
                                      : tweens.NewSequence(*owner->GetComponent<Probe>());
            // Puts 0.2 s in front of the interval, so the callback would be due at 0.7 s.
            if (c.tweensTheKeeper) s.Append(tweens.Scale(*e.Find("Keeper"), {2, 2, 2}, 0.2f));
            s.AppendInterval(0.5f).AppendCallback([&callbacks] { ++callbacks; });
        };
        e.RegisterScene(0, [&](Engine& w) {
            w.CreateNode("Menu").AddComponent<Probe>(journal, "menu");
            Node& keeper = w.CreateNode("Keeper");
            keeper.AddComponent<Probe>(journal, "keeper");
            w.DontDestroyOnLoad(keeper);
        });
        e.RegisterScene(1, [&](Engine& w) {
            Probe& p = w.CreateNode("Level").AddComponent<Probe>(journal, "level");
            // Awake runs after the old scene has gone, so clearing that scene's ownerless
            // sequences must not take this new one along.
            if (c.startedByTheNextScene) p.onAwake = [&](Probe&) { start(); };
        });
        e.LoadSceneNow(0);
        if (!c.startedByTheNextScene) start();
        // Leaves a sequence started here at least 0.4 s to run, so none has called back when the
        // scene changes.
        e.Advance(0.1);
        e.LoadScene(1);
        e.Frame(kFrame);
        ASSERT_EQ(e.ActiveSceneIndex(), 1) << c.name;
        // Long enough for every surviving sequence to finish, so a count of 0 means that it was
        // ended. The active count must then be 0 in all cases, whether the sequence completed or
        // went with its owner or scene.
        e.Advance(1.0);
        EXPECT_EQ(callbacks, c.callbacks) << c.name;
        EXPECT_EQ(e.Tweens().ActiveCount(), 0u) << c.name;
    }
}

}  // namespace
