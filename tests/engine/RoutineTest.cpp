// Routines: synchronous up to the first wait, waits measured on the game clock,
// owned by a component and stopped with its node.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Routine;
using engine::Wait;
using enginetest::Journal;
using enginetest::kFrame;

class Runner : public engine::ComponentOf<Runner> {
  public:
    int ticks = 0;
    std::vector<uint64_t> tickFrames;
    std::vector<std::string> steps;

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
    Routine Nested() {
        steps.push_back("outer start");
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
    Routine Instant() {
        steps.push_back("instant");
        co_return;
    }
};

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
    engine.Advance(0.5 - kFrame);
    EXPECT_EQ(runner->steps.size(), 1u);
    engine.Frame(kFrame);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"before wait", "after wait"}));
    engine.Frame(kFrame);
    EXPECT_EQ(runner->steps.back(), "next frame");
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(EngineRoutines, RoutineStartedInsideARoutineRunsAtOnceAndBothKeepGoing) {
    runner->StartCoroutine(runner->Nested());
    EXPECT_EQ(runner->steps,
              (std::vector<std::string>{"outer start", "inner start", "outer continues"}));
    engine.Advance(0.1);
    EXPECT_EQ(runner->steps.back(), "inner resumed");
    engine.Advance(0.1);
    EXPECT_EQ(runner->steps.back(), "outer resumed");
    engine.Advance(1.0);
    EXPECT_EQ(runner->ticks, 11);  // Every(0.1) started at 0.1 s, 1.1 s to go
}

TEST_F(EngineRoutines, StopWhenTheOwnersNodeIsDeactivatedAndDoNotComeBack) {
    runner->StartCoroutine(runner->Every(0.1f));
    engine.Advance(0.5);
    EXPECT_EQ(runner->ticks, 5);
    node->SetActive(false);
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
    engine.Advance(1.0);
    node->SetActive(true);
    engine.Advance(1.0);
    EXPECT_EQ(runner->ticks, 5);

    // A parent's deactivation stops the routines below it too.
    Node& child = node->AddChild("Child");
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
    EXPECT_EQ(runner->StartCoroutine(runner->Steps()), 0u);
    EXPECT_TRUE(runner->steps.empty());
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Warning, "Runner"));
}

TEST_F(EngineRoutines, StopCoroutineAndStopAllCoroutines) {
    engine::RoutineId a = runner->StartCoroutine(runner->Every(0.1f));
    runner->StartCoroutine(runner->Every(0.1f));
    engine.Advance(0.1);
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
                if (steps == 2) StopAllCoroutines();
            }
        }
    };
    Self& s = node->AddComponent<Self>();
    s.StartCoroutine(s.Run());
    engine.Advance(1.0);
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
    EXPECT_THROW(engine.Advance(0.2), std::runtime_error);
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

}  // namespace
