// Destroy takes effect at the end of the frame; from the call on, nothing of the
// destroyed node is called again, and handles to it read as empty once it is gone.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/engine/Tween.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Ref;
using engine::Routine;
using engine::Wait;
using enginetest::Journal;
using enginetest::kFrame;
using enginetest::Probe;

// Writes to the journal when a routine's frame is freed.
struct FrameSentinel {
    Journal* journal;
    std::string id;
    ~FrameSentinel() { journal->Add("freed " + id); }
};

// A component whose routine loops with a wait and can run a step on each tick.
class Ticker : public engine::ComponentOf<Ticker> {
  public:
    Ticker(Journal& journal, std::string id) : journal_(&journal), id_(std::move(id)) {}
    std::function<void(Ticker&)> onTick;

    Routine Loop(float seconds) {
        FrameSentinel sentinel{journal_, id_};
        for (;;) {
            co_await Wait(seconds);
            journal_->Add("tick " + id_);
            if (onTick) onTick(*this);
            journal_->Add("after " + id_);
        }
    }

  private:
    Journal* journal_;
    std::string id_;
};

struct EngineDestroyScene : ::testing::Test {
    Journal journal;  // outlives the engine, whose tear-down still reports
    Engine engine;
    Node* victim = nullptr;
    Probe* victimProbe = nullptr;

    void SetUp() override {
        victim = &engine.CreateNode("Victim");
        victimProbe = &victim->AddComponent<Probe>(journal, "V");
        victim->AddChild("VictimChild").AddComponent<Probe>(journal, "VC");
        engine.Frame(kFrame);
        journal.Clear();
    }
};

TEST_F(EngineDestroyScene, DestroyDuringUpdateStopsCallbacksAtOnceAndFreesAtFrameEnd) {
    // Created after the victim, so the killer updates after it within a frame.
    Node& killer = engine.CreateNode("Killer");
    Probe& k = killer.AddComponent<Probe>(journal, "K");
    Ref<Node> victimRef(victim);
    Ref<Probe> probeRef(victimProbe);
    Ref<Node> childRef(victim->Child(0));
    k.onUpdate = [&](Probe&) {
        engine::Destroy(*victim);
        engine::Destroy(*victim);  // twice is harmless
        // Still there until the frame ends, but already marked.
        EXPECT_TRUE(victimRef);
        EXPECT_TRUE(victim->IsDestroyed());
        EXPECT_TRUE(victimProbe->IsDestroyed());
        EXPECT_TRUE(victim->Child(0)->IsDestroyed());
        k.onUpdate = nullptr;
    };
    engine.Frame(kFrame);
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(journal.Starting("OnDisable"),
              (std::vector<std::string>{"OnDisable V", "OnDisable VC"}));
    EXPECT_EQ(journal.Starting("OnDestroy"),
              (std::vector<std::string>{"OnDestroy V", "OnDestroy VC"}));
    journal.Clear();
    engine.Frame(kFrame);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Update K"}));
}

TEST_F(EngineDestroyScene, NodeDestroyedEarlierInTheFrameGetsNoUpdate) {
    Node& late = engine.CreateNode("Late");
    late.AddComponent<Probe>(journal, "Z");
    // The victim updates first and destroys a node whose turn has not come yet.
    victimProbe->onUpdate = [&](Probe&) { engine::Destroy(late); };
    engine.Frame(kFrame);
    EXPECT_EQ(journal.Count("Update Z"), 0);
    EXPECT_EQ(journal.Count("Start Z"), 1);
    EXPECT_EQ(journal.Count("OnDestroy Z"), 1);
    EXPECT_EQ(engine.Find("Late"), nullptr);
}

TEST_F(EngineDestroyScene, NodeThatDestroysItselfInUpdateCanKeepWorkingUntilTheFrameEnds) {
    victimProbe->onUpdate = [&](Probe& self) {
        engine::Destroy(self.node());
        // Still safe to touch for the rest of the frame.
        self.node().name = "Renamed";
        self.Note("still here");
    };
    engine.Frame(kFrame);
    EXPECT_EQ(journal.Count("still here V"), 1);
    EXPECT_EQ(journal.Count("Update VC"), 0);  // marked before its turn
    EXPECT_EQ(engine.SceneRoots().size(), 0u);
}

TEST_F(EngineDestroyScene, RoutineThatDestroysItsOwnNodeIsNotResumedAgain) {
    Ticker& t = victim->AddComponent<Ticker>(journal, "own");
    t.onTick = [](Ticker& self) { engine::Destroy(self.node()); };
    t.StartCoroutine(t.Loop(0.1f));
    Ref<Ticker> ref(&t);
    engine.Advance(0.1);
    // The step after the destroy call still ran; the routine's frame is gone by the frame end.
    EXPECT_EQ(journal.Count("tick own"), 1);
    EXPECT_EQ(journal.Count("after own"), 1);
    EXPECT_EQ(journal.Count("freed own"), 1);
    EXPECT_FALSE(ref);
    engine.Advance(1.0);
    EXPECT_EQ(journal.Count("tick own"), 1);
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(EngineDestroyScene, RoutineThatDestroysAnotherNodeStopsThatNodesRoutinesAtOnce) {
    Ticker& victimTicker = victim->AddComponent<Ticker>(journal, "victim");
    victimTicker.StartCoroutine(victimTicker.Loop(0.1f));
    Node& killerNode = engine.CreateNode("Killer");
    Ticker& killer = killerNode.AddComponent<Ticker>(journal, "killer");
    Ref<Node> target(victim);
    killer.onTick = [&](Ticker&) {
        if (target && !target->IsDestroyed()) {
            engine::Destroy(*target);
            EXPECT_EQ(journal.Count("freed victim"), 1);  // stopped on the call, not later
        }
    };
    // The killer ticks first (0.05 s), the victim would tick at 0.1 s.
    killer.StartCoroutine(killer.Loop(0.05f));
    engine.Advance(1.0);
    EXPECT_EQ(journal.Count("tick victim"), 0);
    EXPECT_EQ(journal.Count("tick killer"), 20);  // every third frame of sixty
    EXPECT_EQ(journal.Count("OnDestroy V"), 1);
}

TEST_F(EngineDestroyScene, RoutineStartedInsideARoutineMayDestroyTheStartersNode) {
    // The outer routine is in the middle of StartCoroutine when the inner one destroys
    // the outer's node: the outer frame must survive until the outer routine yields.
    Ticker& outer = victim->AddComponent<Ticker>(journal, "outer");
    Node& other = engine.CreateNode("Other");
    Ticker& inner = other.AddComponent<Ticker>(journal, "inner");
    outer.onTick = [&](Ticker&) {
        inner.StartCoroutine([](Node* doomed, Journal* j) -> Routine {
            engine::Destroy(*doomed);
            j->Add("inner destroyed outer");
            co_await Wait(0.1f);
            j->Add("inner resumed");
        }(victim, &journal));
    };
    outer.StartCoroutine(outer.Loop(0.1f));
    engine.Advance(0.5);
    EXPECT_EQ(journal.Count("inner destroyed outer"), 1);
    EXPECT_EQ(journal.Count("after outer"), 1);  // the outer step finished
    EXPECT_EQ(journal.Count("tick outer"), 1);
    EXPECT_EQ(journal.Count("freed outer"), 1);
    EXPECT_EQ(journal.Count("inner resumed"), 1);  // its owner lives on
}

TEST_F(EngineDestroyScene, TweenCompletionThatDestroysNodesSilencesTheirTweens) {
    Node& other = engine.CreateNode("Other");
    int victimCallbacks = 0;
    int otherCallbacks = 0;
    // A tween on another node completes first and destroys the victim...
    engine.Tweens().Scale(other, {2, 2, 2}, 0.5f).OnComplete([&] {
        ++otherCallbacks;
        engine::Destroy(*victim);
    });
    // ...whose tweens complete in the same frame (one loose, one in a sequence).
    engine.Tweens().Scale(*victim, {3, 3, 3}, 0.5f).OnComplete([&] { ++victimCallbacks; });
    engine::Sequence& seq = engine.Tweens().NewSequence();
    seq.Append(engine.Tweens().Rotate(*victim->Child(0), {0, 0, 90}, 0.5f).OnComplete([&] {
        ++victimCallbacks;
    }));
    seq.AppendCallback([&] { ++victimCallbacks; });
    seq.OnComplete([&] { ++victimCallbacks; });
    // And one on the victim that outlives the frame.
    engine.Tweens().Scale(*victim, {4, 4, 4}, 5.0f).SetLoops(-1).OnComplete([&] {
        ++victimCallbacks;
    });
    engine.Advance(0.5);
    EXPECT_EQ(otherCallbacks, 1);
    EXPECT_EQ(victimCallbacks, 0);
    engine.Advance(10);
    EXPECT_EQ(victimCallbacks, 0);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(EngineDestroyScene, TweenCompletionThatDestroysItsOwnTargetAndKillsEverything) {
    int later = 0;
    engine.Tweens().Scale(*victim, {2, 2, 2}, 0.2f).OnComplete([&] {
        engine::Destroy(*victim);
        engine.Tweens().KillAll();  // from inside the tween update
    });
    Node& other = engine.CreateNode("Other");
    engine.Tweens().Scale(other, {2, 2, 2}, 0.2f).OnComplete([&] { ++later; });
    engine.Advance(0.5);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
    EXPECT_EQ(engine.Find("Victim"), nullptr);
    // The manager keeps working afterwards.
    engine.Tweens().Scale(other, {3, 3, 3}, 0.2f).OnComplete([&] { ++later; });
    engine.Advance(0.5);
    EXPECT_EQ(later, 1);
}

TEST_F(EngineDestroyScene, OnDestroyThatDestroysMoreNodesAndAnAncestorAfterItsChild) {
    Node& a = engine.CreateNode("A");
    Node& b = a.AddChild("B");
    Probe& pb = b.AddComponent<Probe>(journal, "PB");
    Node& c = engine.CreateNode("C");
    c.AddComponent<Probe>(journal, "PC");
    pb.onDestroy = [&](Probe&) { engine::Destroy(c); };
    Ref<Node> ra(&a), rb(&b), rc(&c);
    // Child first, then its ancestor, in the same frame.
    victimProbe->onUpdate = [&](Probe&) {
        engine::Destroy(b);
        engine::Destroy(a);
    };
    engine.Frame(kFrame);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
    EXPECT_EQ(journal.Count("OnDestroy PB"), 1);
    EXPECT_EQ(journal.Count("OnDestroy PC"), 1);
}

TEST_F(EngineDestroyScene, ChildMovedUnderADestroyedNodeDiesWithIt) {
    Node& mover = engine.CreateNode("Mover");
    Ticker& t = mover.AddComponent<Ticker>(journal, "mover");
    t.StartCoroutine(t.Loop(0.1f));
    Ref<Node> moverRef(&mover);
    victimProbe->onUpdate = [&](Probe&) {
        engine::Destroy(*victim);
        mover.SetParent(victim);
    };
    engine.Frame(kFrame);
    EXPECT_FALSE(moverRef);
    EXPECT_EQ(journal.Count("freed mover"), 1);
    engine.Advance(1.0);
    EXPECT_EQ(journal.Count("tick mover"), 0);
}

TEST_F(EngineDestroyScene, OnDestroyThatAddsWorkToTheDyingTreeLeavesNothingBehind) {
    victimProbe->onDestroy = [&](Probe& self) {
        // A child added while the tree is being torn down, with a routine of its own.
        Node& late = self.node().AddChild("LateChild");
        Ticker& t = late.AddComponent<Ticker>(journal, "late");
        t.StartCoroutine(t.Loop(0.1f));
        self.Invoke("Anything", 0.1f);
        engine.Tweens().Scale(late, {2, 2, 2}, 0.1f).OnComplete([&] { journal.Add("late tween"); });
    };
    engine::Destroy(*victim);
    engine.Frame(kFrame);
    EXPECT_EQ(journal.Count("freed late"), 1);
    engine.Advance(1.0);
    EXPECT_EQ(journal.Count("tick late"), 0);
    EXPECT_EQ(journal.Count("late tween"), 0);
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST(EngineDestroy, EngineTearDownRunsEveryOnDestroyOnceAndLeavesNothingRunning) {
    Journal journal;
    {
        Engine engine;
        Node& keep = engine.CreateNode("Keep");
        Probe& kept = keep.AddComponent<Probe>(journal, "K");
        engine.DontDestroyOnLoad(keep);
        Node& scene = engine.CreateNode("Scene");
        Probe& s = scene.AddComponent<Probe>(journal, "S");
        // Tear-down callbacks that try to start more work must not leak it.
        s.onDestroy = [&](Probe&) {
            engine.Tweens().Scale(keep, {2, 2, 2}, 1.0f);
            kept.StartCoroutine([]() -> Routine {
                for (;;) co_await Wait(1.0f);
            }());
        };
        kept.onDestroy = [&](Probe& self) { engine.Tweens().Scale(self.node(), {2, 2, 2}, 1.0f); };
        engine.Tweens().Scale(scene, {2, 2, 2}, 1.0f);
        engine.Frame(kFrame);
    }
    EXPECT_EQ(journal.Count("OnDestroy S"), 1);
    EXPECT_EQ(journal.Count("OnDestroy K"), 1);
    EXPECT_FALSE(Engine::HasCurrent());
}

}  // namespace
