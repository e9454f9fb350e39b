// Routines: synchronous up to the first wait, waits measured on the game clock,
// owned by a component and stopped with its node.

#include <gtest/gtest.h>

#include <functional>

#include "EngineTestSupport.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Widgets.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Routine;
using engine::Wait;
using enginetest::Journal;
using enginetest::kFrame;
using enginetest::Probe;

// Test component whose routines leave their traces in public fields, so a test can start one, run
// frames and read what happened. Its node is also called "Runner", the word the warning test looks
// for in the log.
class Runner : public engine::ComponentOf<Runner> {
  public:
    int ticks = 0;
    // Gets one entry per tick, so entry i is the frame in which tick i + 1 happened.
    std::vector<uint64_t> tickFrames;
    std::vector<std::string> steps;

    // Has no end of its own: it goes on until it is stopped or its node is deactivated. The wait
    // comes before the count, so starting it adds no tick; the first comes a full interval later.
    Routine Every(float seconds) {
        for (;;) {
            co_await Wait(seconds);
            ++ticks;
            tickFrames.push_back(engine::World().FrameCount());
        }
    }
    Routine Steps() {
        steps.push_back("before wait");
        co_await Wait(0.5f);
        steps.push_back("after wait");
        co_await engine::NextFrame();
        steps.push_back("next frame");
    }
    // Both routines write to the same steps list, so the order of entries shows how their runs
    // interleave.
    Routine Nested() {
        steps.push_back("outer start");
        // StartCoroutine returns once Inner reaches its first wait, which puts "inner start"
        // before "outer continues".
        StartCoroutine(Inner());
        steps.push_back("outer continues");
        co_await Wait(0.2f);
        steps.push_back("outer resumed");
    }
    Routine Inner() {
        steps.push_back("inner start");
        co_await Wait(0.1f);
        steps.push_back("inner resumed");
        // Started from a resumed routine, while the routine list is being walked.
        StartCoroutine(Every(0.1f));
    }
    // The co_return is what makes this body a coroutine; without it the function would be a plain
    // one that returns no Routine.
    Routine Instant() {
        steps.push_back("instant");
        co_return;
    }
};

// Each test gets a new fixture, so the clock and the frame count start afresh and absolute frame
// numbers can be checked.
struct EngineRoutines : ::testing::Test {
    Engine engine;
    Node* node = nullptr;
    Runner* runner = nullptr;
    void SetUp() override {
        node = &engine.CreateNode("Runner");
        runner = &node->AddComponent<Runner>();
    }
};

TEST_F(EngineRoutines, WaitOfATenthTicksExactlyThreeHundredTimesInThirtySeconds) {
    runner->StartCoroutine(runner->Every(0.1f));
    // 1800 frames of 1/60 s make 30 s, and 30 / 0.1 gives 300 ticks. The float 0.1f is slightly
    // more than six such frames, so a strict comparison would resume in the seventh; the test
    // demands the sixth every time.
    for (int i = 0; i < 1800; ++i) engine.Frame(1.0 / 60.0);
    EXPECT_EQ(runner->ticks, 300);
    ASSERT_FALSE(runner->tickFrames.empty());
    // Every sixth frame, no drift.
    for (size_t i = 0; i < runner->tickFrames.size(); ++i)
        ASSERT_EQ(runner->tickFrames[i], 6 * (i + 1)) << "tick " << i;
}

TEST_F(EngineRoutines, RunsSynchronouslyUpToTheFirstWaitThenFollowsTheClock) {
    runner->StartCoroutine(runner->Steps());
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"before wait"}));
    // Stops one frame short of the half second, so the single frame after it must be the one that
    // resumes the routine.
    engine.Advance(0.5 - kFrame);
    EXPECT_EQ(runner->steps.size(), 1u);
    engine.Frame(kFrame);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"before wait", "after wait"}));
    engine.Frame(kFrame);
    EXPECT_EQ(runner->steps.back(), "next frame");
    // A routine that has run to its end leaves the count without being stopped.
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(EngineRoutines, RoutineStartedInsideARoutineRunsAtOnceAndBothKeepGoing) {
    runner->StartCoroutine(runner->Nested());
    EXPECT_EQ(runner->steps,
              (std::vector<std::string>{"outer start", "inner start", "outer continues"}));
    engine.Advance(0.1);
    EXPECT_EQ(runner->steps.back(), "inner resumed");
    engine.Advance(0.1);
    // Every also ticks for the first time at 0.2 s, but it raises ticks and leaves steps alone, so
    // the outer entry is still the last.
    EXPECT_EQ(runner->steps.back(), "outer resumed");
    engine.Advance(1.0);
    EXPECT_EQ(runner->ticks, 11);  // Every(0.1) started at 0.1 s, 1.1 s to go
}

TEST_F(EngineRoutines, StopWhenTheOwnersNodeIsDeactivatedAndDoNotComeBack) {
    runner->StartCoroutine(runner->Every(0.1f));
    engine.Advance(0.5);
    EXPECT_EQ(runner->ticks, 5);
    node->SetActive(false);
    // Checked before another frame runs: deactivation itself removes the routine, not the next
    // walk over the list.
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
    engine.Advance(1.0);
    node->SetActive(true);
    engine.Advance(1.0);
    // One second inactive and one second active again would have added up to 20 ticks had the
    // routine been paused or kept running.
    EXPECT_EQ(runner->ticks, 5);

    // A parent's deactivation stops the routines below it too.
    Node& child = node->AddChild("Child");
    // The node was activated again above, so this child is active and its routine is accepted; on
    // an inactive node the start would be refused.
    Runner& childRunner = child.AddComponent<Runner>();
    childRunner.StartCoroutine(childRunner.Every(0.1f));
    engine.Advance(0.2);
    node->SetActive(false);
    engine.Advance(1.0);
    EXPECT_EQ(childRunner.ticks, 2);
}

TEST_F(EngineRoutines, StartOnAnInactiveNodeRefusesWithAWarning) {
    core::LogCapture log;
    node->SetActive(false);
    // Id 0 means that nothing was started. The empty steps below also show that calling Steps()
    // merely creates the routine: even the part before its first wait runs through StartCoroutine.
    EXPECT_EQ(runner->StartCoroutine(runner->Steps()), 0u);
    EXPECT_TRUE(runner->steps.empty());
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Warning, "Runner"));
}

TEST_F(EngineRoutines, StopCoroutineAndStopAllCoroutines) {
    engine::RoutineId a = runner->StartCoroutine(runner->Every(0.1f));
    runner->StartCoroutine(runner->Every(0.1f));
    engine.Advance(0.1);
    // Both routines raise the same counter, so one interval adds two. After one is stopped by its
    // id, the next interval adds one and gives 3.
    EXPECT_EQ(runner->ticks, 2);
    runner->StopCoroutine(a);
    engine.Advance(0.1);
    EXPECT_EQ(runner->ticks, 3);
    runner->StopAllCoroutines();
    engine.Advance(0.5);
    EXPECT_EQ(runner->ticks, 3);
    // A routine that never waits finishes inside StartCoroutine.
    runner->StartCoroutine(runner->Instant());
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"instant"}));
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(EngineRoutines, RoutineMayStopItselfWhileRunning) {
    struct Self : engine::ComponentOf<Self> {
        int steps = 0;
        Routine Run() {
            for (;;) {
                co_await Wait(0.1f);
                ++steps;
                // The stop comes from inside the body being stopped. C++ allows a coroutine to be
                // destroyed only while it is suspended, so the body first runs on to its next
                // wait, from which it must not be resumed.
                if (steps == 2) StopAllCoroutines();
            }
        }
    };
    Self& s = node->AddComponent<Self>();
    s.StartCoroutine(s.Run());
    engine.Advance(1.0);
    // A full second would have room for ten steps, so 2 shows that the stop held.
    EXPECT_EQ(s.steps, 2);
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(EngineRoutines, ExceptionInARoutineReachesTheFrameCaller) {
    struct Thrower : engine::ComponentOf<Thrower> {
        Routine Run() {
            co_await Wait(0.1f);
            throw std::runtime_error("routine failed");
        }
    };
    Thrower& t = node->AddComponent<Thrower>();
    t.StartCoroutine(t.Run());
    // The throw happens 0.1 s in, within one of the frames that Advance runs, and must pass
    // through Advance to the test. The failed routine must also be gone afterwards, as the count
    // below checks.
    EXPECT_THROW(engine.Advance(0.2), std::runtime_error);
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

// One wait of a routine, and how many frames after the one that started it the routine
// resumes in.
struct Awaiter {
    const char* name;
    bool nextFrame;
    // Ignored when nextFrame is set.
    float seconds;
    uint64_t frames;
};

// Starts a routine that waits once, and notes the frame it was started in and the one it
// resumed in. Started outside a frame, the frame it was started in is the last one run.
struct OneWait {
    Journal journal;  // outlives the engine, whose tear-down still reports
    Engine engine;
    // Set before the launch, which hands the routine a copy.
    Awaiter awaiter{};
    // Hooks such as onUpdate call Launch in every frame; this flag lets the first call through and
    // keeps later ones from overwriting startedIn.
    bool started = false;
    uint64_t startedIn = 0;
    // Stays 0 if the routine does not resume, which cannot match an expected frame, since every
    // row waits at least one frame.
    uint64_t resumedIn = 0;

    // Takes what it needs as parameters, because these are copied into the coroutine and stay
    // valid across the wait. The pointer refers to a field of OneWait, which must therefore
    // outlive the routine.
    static Routine WaitOnce(Awaiter a, uint64_t* resumedIn) {
        if (a.nextFrame)
            co_await engine::NextFrame();
        else
            co_await Wait(a.seconds);
        *resumedIn = engine::World().FrameCount();
    }
    void Launch(engine::Component& owner) {
        if (started) return;
        started = true;
        // Read before StartCoroutine, which already runs the body up to its wait.
        startedIn = engine.FrameCount();
        owner.StartCoroutine(WaitOnce(awaiter, &resumedIn));
    }
    Probe& NewProbe(const char* name) {
        return engine.CreateNode(name).AddComponent<Probe>(journal, name);
    }
};

// Crosses seven places to start from with seven waits, 49 runs in all, each with its own engine.
// The rule under test is that a routine does not resume in the frame that started it, even if that
// frame has yet to walk the routine list.
TEST(EngineRoutineWaits, EveryWaitResumesInALaterFrameWhereverTheRoutineStarts) {
    struct Start {
        const char* name;
        std::function<void(OneWait&)> arrange;  // the frames that follow start the routine
    };
    const std::vector<Start> starts = {
        {"Awake of a scene built between frames",
         [](OneWait& t) {
             // The hook is set after AddComponent, so this relies on Awake being held back until
             // the builder has returned.
             t.engine.RegisterScene(1, [&t](Engine& e) {
                 Probe& p = e.CreateNode("Scene").AddComponent<Probe>(t.journal, "P");
                 p.onAwake = [&t](Probe& self) { t.Launch(self); };
             });
             t.engine.LoadSceneNow(1);
         }},
        {"Awake of a scene loaded at the end of a frame",
         [](OneWait& t) {
             t.engine.RegisterScene(1, [&t](Engine& e) {
                 Probe& p = e.CreateNode("Scene").AddComponent<Probe>(t.journal, "P");
                 p.onAwake = [&t](Probe& self) { t.Launch(self); };
             });
             // This merely queues the load; Awake, and so the launch, comes at the end of the next
             // frame.
             t.engine.LoadScene(1);
         }},
        {"Start",
         [](OneWait& t) { t.NewProbe("P").onStart = [&t](Probe& self) { t.Launch(self); }; }},
        {"Update",
         [](OneWait& t) { t.NewProbe("P").onUpdate = [&t](Probe& self) { t.Launch(self); }; }},
        {"click handler",
         [](OneWait& t) {
             Node& canvas = t.engine.CreateNode("Canvas");
             canvas.AddComponent<engine::Canvas>();
             canvas.AddComponent<engine::RectTransform>();
             Node& b = canvas.AddChild("Button");
             b.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {400, 200});
             b.AddComponent<engine::Image>();
             engine::Button& button = b.AddComponent<engine::Button>();
             button.AddListener([&t](engine::Button& clicked) { t.Launch(clicked); });
             // A click takes a press and a release on the same button, and (540, 960) is the
             // canvas centre where the button sits.
             t.engine.Events().PointerDown({540, 960});
             t.engine.Events().PointerUp({540, 960});
         }},
        {"another routine's step",
         [](OneWait& t) {
             Probe& p = t.NewProbe("P");
             // The lambda captures nothing on purpose: captures live in the temporary closure,
             // which is gone after this statement, while parameters are kept in the coroutine.
             p.StartCoroutine([](OneWait* self, Probe* owner) -> Routine {
                 co_await Wait(0.05f);
                 self->Launch(*owner);
             }(&t, &p));
         }},
        {"tween completion",
         [](OneWait& t) {
             Probe& p = t.NewProbe("P");
             t.engine.Tweens().Scale(p.node(), {2, 2, 2}, 0.05f).OnComplete([&t, &p] {
                 t.Launch(p);
             });
         }},
    };
    // The last number is the wait in frames, at least 1: 0.1 s is 6 frames and 0.5 s is 30, while
    // zero and anything up to one frame take 1.
    const std::vector<Awaiter> awaiters = {
        {"NextFrame", true, 0, 1},
        {"Wait(0)", false, 0, 1},
        {"a wait shorter than the clock's slack", false, 1e-7f, 1},
        {"a wait shorter than a frame", false, 0.001f, 1},
        {"a wait of one frame", false, 1.0f / 60.0f, 1},
        {"a wait of six frames", false, 0.1f, 6},
        {"a wait of thirty frames", false, 0.5f, 30},
    };
    for (const Start& start : starts) {
        for (const Awaiter& a : awaiters) {
            OneWait t;
            t.awaiter = a;
            t.engine.Advance(3 * kFrame);  // not on the very first frame
            start.arrange(t);
            // Runs no frame if arrange has already launched the routine. The slowest starts need
            // about 0.05 s, or three frames, so 20 is ample.
            for (int i = 0; i < 20 && !t.started; ++i) t.engine.Frame(kFrame);
            ASSERT_TRUE(t.started) << start.name;
            // More than the 30 frames of the longest wait, so a late resume shows up as a wrong
            // frame number and not as a missing one.
            for (int i = 0; i < 40; ++i) t.engine.Frame(kFrame);
            // A start in frame 4 with a wait of 0.1 s must resume in frame 10.
            EXPECT_EQ(t.resumedIn, t.startedIn + a.frames)
                << a.name << " from " << start.name << ", started in frame " << t.startedIn;
        }
    }
}

}  // namespace
