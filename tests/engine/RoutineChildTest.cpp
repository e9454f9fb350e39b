// Routines that await child routines: the child runs at once, the parent goes on in the
// step the child ends in, a value or an exception comes back through the co_await, and
// stopping the parent in any way frees the whole chain's frames at once.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineTestSupport.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Routine;
using engine::RoutineOf;
using engine::Wait;
using enginetest::Journal;
using enginetest::kFrame;

// Writes to the journal when the frame that holds it is freed.
struct FrameSentinel {
    Journal* journal;
    std::string id;
    ~FrameSentinel() { journal->Add("freed " + id); }
};

class Chain : public engine::ComponentOf<Chain> {
  public:
    explicit Chain(Journal& journal) : journal_(&journal) {}
    std::function<void(Chain&)> onChildStep;
    engine::RoutineSlot slot;

    void Note(const std::string& what) {
        journal_->Add(what + " @" + std::to_string(engine::World().FrameCount()));
    }

    // Waits `seconds` (none: never waits), then hands back `value`.
    RoutineOf<int> Child(float seconds, int value) {
        FrameSentinel sentinel{journal_, "child"};
        Note("child begins");
        if (seconds > 0) co_await Wait(seconds);
        Note("child ends");
        co_return value;
    }
    Routine Parent(float childSeconds) {
        FrameSentinel sentinel{journal_, "parent"};
        Note("parent begins");
        const int got = co_await Child(childSeconds, 7);
        Note("parent has " + std::to_string(got));
        co_await Wait(0.1f);
        Note("parent ends");
    }

    // Three deep, each level waiting in a loop, for the stops.
    Routine Grandchild() {
        FrameSentinel sentinel{journal_, "grandchild"};
        for (;;) {
            co_await Wait(0.1f);
            Note("grandchild ticks");
            if (onChildStep) onChildStep(*this);
            Note("grandchild after its step");
        }
    }
    RoutineOf<std::string> Middle() {
        FrameSentinel sentinel{journal_, "middle"};
        co_await Grandchild();
        Note("middle goes on");
        co_return "never";
    }
    Routine Top() {
        FrameSentinel sentinel{journal_, "top"};
        std::string s = co_await Middle();
        Note("top goes on " + s);
    }

  private:
    Journal* journal_;
};

struct EngineRoutineChildren : ::testing::Test {
    Journal journal;  // outlives the engine, whose tear-down still reports
    std::unique_ptr<Engine> engine;
    Node* node = nullptr;
    Chain* chain = nullptr;
    void SetUp() override { Fresh(); }
    // A new engine for the next case of a table.
    void Fresh() {
        engine.reset();
        engine = std::make_unique<Engine>();
        node = &engine->CreateNode("Holder").AddChild("Chain");
        chain = &node->AddComponent<Chain>(journal);
        engine->Advance(3 * kFrame);  // not on the very first frame
        journal.Clear();
    }
};

TEST_F(EngineRoutineChildren, TheParentGoesOnInTheStepTheChildEndsIn) {
    struct Case {
        const char* name;
        float childSeconds;
        std::vector<std::string> lines;
    };
    // Started outside a frame, after frame 3: the child's wait of six frames ends in frame 9.
    const std::vector<Case> cases = {
        {"a child that never waits",
         0,
         {"parent begins @3", "child begins @3", "child ends @3", "freed child", "parent has 7 @3",
          "parent ends @9", "freed parent"}},
        {"a child that waits a tenth",
         0.1f,
         {"parent begins @3", "child begins @3", "child ends @9", "freed child", "parent has 7 @9",
          "parent ends @15", "freed parent"}},
        {"a child that waits less than a frame",
         0.001f,
         {"parent begins @3", "child begins @3", "child ends @4", "freed child", "parent has 7 @4",
          "parent ends @10", "freed parent"}},
    };
    for (const Case& c : cases) {
        journal.Clear();
        chain->StartCoroutine(chain->Parent(c.childSeconds));
        engine->Advance(1.0);
        EXPECT_EQ(journal.lines, c.lines) << c.name;
        EXPECT_EQ(engine->RunningRoutineCount(), 0u) << c.name;
        Fresh();
    }
}

TEST_F(EngineRoutineChildren, ChildrenHandBackValuesOfAnyKind) {
    struct Values : engine::ComponentOf<Values> {
        std::vector<std::string> seen;
        RoutineOf<std::unique_ptr<int>> Box(int v) {
            co_await engine::NextFrame();
            co_return std::make_unique<int>(v);
        }
        RoutineOf<std::string> Name() {
            co_await Wait(0.05f);
            co_return "granny";
        }
        RoutineOf<int> Sum() {
            // A child awaiting children of its own, one after the other.
            std::unique_ptr<int> a = co_await Box(2);
            std::unique_ptr<int> b = co_await Box(3);
            co_return *a + *b;
        }
        Routine Run() {
            seen.push_back(co_await Name());
            seen.push_back(std::to_string(co_await Sum()));
        }
    };
    Values& v = node->AddComponent<Values>();
    v.StartCoroutine(v.Run());
    engine->Advance(0.5);
    EXPECT_EQ(v.seen, (std::vector<std::string>{"granny", "5"}));
    EXPECT_EQ(engine->RunningRoutineCount(), 0u);
}

TEST_F(EngineRoutineChildren, AChildsExceptionComesOutOfTheParentsAwait) {
    struct Failing : engine::ComponentOf<Failing> {
        Journal* journal = nullptr;
        bool catchIt = false;
        RoutineOf<int> Child() {
            FrameSentinel sentinel{journal, "child"};
            co_await Wait(0.1f);
            throw std::runtime_error("the child failed");
        }
        Routine Run() {
            FrameSentinel sentinel{journal, "parent"};
            try {
                co_await Child();
                journal->Add("not reached");
            } catch (const std::runtime_error& e) {
                if (!catchIt) throw;
                journal->Add(std::string("caught: ") + e.what());
            }
            co_await Wait(0.1f);
            journal->Add("parent goes on");
        }
    };
    Failing& f = node->AddComponent<Failing>();
    f.journal = &journal;

    // Caught by the parent, which carries on.
    f.catchIt = true;
    f.StartCoroutine(f.Run());
    engine->Advance(0.5);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"freed child", "caught: the child failed",
                                                       "parent goes on", "freed parent"}));

    // Not caught: out of the frame, as a failing routine's error always came, both frames freed.
    journal.Clear();
    f.catchIt = false;
    f.StartCoroutine(f.Run());
    EXPECT_THROW(engine->Advance(0.5), std::runtime_error);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"freed child", "freed parent"}));
    EXPECT_EQ(engine->RunningRoutineCount(), 0u);
}

TEST_F(EngineRoutineChildren, EveryWayOfStoppingTheParentFreesTheWholeChainAtOnce) {
    struct Stop {
        const char* name;
        bool throughSlot;
        std::function<void(EngineRoutineChildren&, engine::RoutineId)> stop;
    };
    const std::vector<Stop> stops = {
        {"its node destroyed", false,
         [](EngineRoutineChildren& t, engine::RoutineId) { engine::Destroy(*t.node); }},
        {"its node deactivated", false,
         [](EngineRoutineChildren& t, engine::RoutineId) { t.node->SetActive(false); }},
        {"its node's parent deactivated", false,
         [](EngineRoutineChildren& t, engine::RoutineId) { t.node->Parent()->SetActive(false); }},
        {"StopCoroutine", false,
         [](EngineRoutineChildren& t, engine::RoutineId id) { t.chain->StopCoroutine(id); }},
        {"StopAllCoroutines", false,
         [](EngineRoutineChildren& t, engine::RoutineId) { t.chain->StopAllCoroutines(); }},
        {"its slot stopped", true,
         [](EngineRoutineChildren& t, engine::RoutineId) { t.chain->slot.Stop(); }},
        {"its slot given another routine", true,
         [](EngineRoutineChildren& t, engine::RoutineId) {
             t.chain->slot.Start(*t.chain, []() -> Routine { co_return; }());
         }},
    };
    for (const Stop& s : stops) {
        journal.Clear();
        engine::RoutineId id = 0;
        if (s.throughSlot)
            chain->slot.Start(*chain, chain->Top());
        else
            id = chain->StartCoroutine(chain->Top());
        engine->Advance(0.25);  // two ticks, and the grandchild waits for its third
        ASSERT_EQ(journal.Count("grandchild ticks @9") + journal.Count("grandchild ticks @15"), 2)
            << s.name;
        journal.Clear();
        const engine::Ref<Node> alive(node);
        s.stop(*this, id);
        engine->Frame(kFrame);  // a destroy takes effect at the frame's end
        EXPECT_EQ(journal.lines,
                  (std::vector<std::string>{"freed grandchild", "freed middle", "freed top"}))
            << s.name;
        EXPECT_EQ(engine->RunningRoutineCount(), 0u) << s.name;
        journal.Clear();
        engine->Advance(1.0);
        if (alive) {
            EXPECT_FALSE(chain->slot.Running()) << s.name;
            node->Parent()->SetActive(true);
            node->SetActive(true);
        }
        engine->Advance(1.0);
        EXPECT_TRUE(journal.lines.empty()) << s.name << ": " << journal.lines.front();
        Fresh();
    }
}

TEST_F(EngineRoutineChildren, AChildThatStopsItsOwnChainFinishesItsStepAndIsFreedAtItsWait) {
    const std::vector<std::pair<const char*, std::function<void(Chain&)>>> stops = {
        {"StopAllCoroutines", [](Chain& c) { c.StopAllCoroutines(); }},
        {"destroys its owner's node", [](Chain& c) { engine::Destroy(c.node()); }},
        {"deactivates its owner's node", [](Chain& c) { c.node().SetActive(false); }},
    };
    for (const auto& [name, stop] : stops) {
        journal.Clear();
        chain->onChildStep = stop;
        chain->StartCoroutine(chain->Top());
        engine->Advance(1.0);
        EXPECT_EQ(journal.lines,
                  (std::vector<std::string>{"grandchild ticks @9", "grandchild after its step @9",
                                            "freed grandchild", "freed middle", "freed top"}))
            << name;
        EXPECT_EQ(engine->RunningRoutineCount(), 0u) << name;

        Fresh();
    }
}

TEST_F(EngineRoutineChildren, AnEngineTornDownMidAwaitFreesEveryFrame) {
    chain->StartCoroutine(chain->Top());
    engine->Advance(0.15);
    journal.Clear();
    engine.reset();
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"freed grandchild", "freed middle", "freed top"}));
}

TEST_F(EngineRoutineChildren, ASlotKeepsOneRoutineSoAReplacedOneNeverGoesOn) {
    // The frown a second mistake restarts: the first one's reset must not cut the second short.
    struct Face : engine::ComponentOf<Face> {
        int mistake = 0;
        engine::RoutineSlot frown;
        Routine Frown() {
            mistake = 1;
            co_await Wait(0.9f);
            mistake = 0;
        }
    };
    Face& face = node->AddComponent<Face>();
    face.frown.Start(face, face.Frown());
    EXPECT_TRUE(face.frown.Running());
    engine->Advance(0.5);
    face.frown.Start(face, face.Frown());
    engine->Advance(0.5);  // the first frown's 0.9 s are over
    EXPECT_EQ(face.mistake, 1);
    EXPECT_TRUE(face.frown.Running());
    engine->Advance(0.4);
    EXPECT_EQ(face.mistake, 0);
    EXPECT_FALSE(face.frown.Running());
    EXPECT_EQ(engine->RunningRoutineCount(), 0u);

    // An ended routine's slot stops nothing started since, by the slot or not.
    engine::RoutineId other = face.StartCoroutine(face.Frown());
    face.frown.Stop();
    EXPECT_TRUE(engine->RoutineRunning(other));
    // A copy of the component (Instantiate) starts with an empty slot.
    face.frown.Start(face, face.Frown());
    Node& copy = engine::Instantiate(*node, nullptr);
    Face* copied = copy.GetComponent<Face>();
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->frown.Running());
    copied->frown.Stop();
    EXPECT_TRUE(face.frown.Running());
}

}  // namespace
