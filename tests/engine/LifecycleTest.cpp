// Order of the lifecycle callbacks over a whole scene built by a registered builder.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace {

using engine::Engine;
using engine::Node;
using enginetest::Journal;
using enginetest::Probe;

// Scene 0:
//   RootA [A]
//     ChildB [B]
//       GrandC [C]
//   RootD [D, E]
//   Sleeper (inactive) [I]
//     SleeperChild [J]
struct EngineLifecycleScene : ::testing::Test {
    Journal journal;  // outlives the engine, whose tear-down still reports
    // Has to stay below the journal: members are destroyed in reverse order, and the probes write
    // to it while the engine goes down.
    Engine engine;
    Node* rootA = nullptr;
    Node* childB = nullptr;
    Node* sleeper = nullptr;
    // Shares its node with probe E, so the tests can switch off one component and watch the other
    // carry on.
    Probe* d = nullptr;

    void SetUp() override {
        // The builder does not run here but inside LoadSceneNow, which is when the node pointers
        // of the fixture get their values.
        engine.RegisterScene(0, [this](Engine& e) {
            rootA = &e.CreateNode("RootA");
            rootA->AddComponent<Probe>(journal, "A");
            childB = &rootA->AddChild("ChildB");
            childB->AddComponent<Probe>(journal, "B");
            childB->AddChild("GrandC").AddComponent<Probe>(journal, "C");
            Node& rootD = e.CreateNode("RootD");
            d = &rootD.AddComponent<Probe>(journal, "D");
            rootD.AddComponent<Probe>(journal, "E");
            sleeper = &e.CreateNode("Sleeper");
            // Only the parent is switched off. SleeperChild keeps its own active flag, so it wakes
            // together with Sleeper later on.
            sleeper->SetActive(false);
            sleeper->AddComponent<Probe>(journal, "I");
            sleeper->AddChild("SleeperChild").AddComponent<Probe>(journal, "J");
            // Nothing wakes while the builder runs.
            EXPECT_TRUE(journal.lines.empty());
        });
        // By the time this returns, the active components have had Awake, OnEnable and Start, but
        // no Update.
        engine.LoadSceneNow(0);
    }
};

TEST_F(EngineLifecycleScene, EveryAwakeComesBeforeAnyStartAndOnEnableFollowsEachAwake) {
    // Five active components with two lines each make the first 10 lines; whatever follows belongs
    // to the Start pass.
    std::vector<std::string> woken(journal.lines.begin(), journal.lines.begin() + 10);
    EXPECT_EQ(woken, (std::vector<std::string>{"Awake A", "OnEnable A", "Awake B", "OnEnable B",
                                               "Awake C", "OnEnable C", "Awake D", "OnEnable D",
                                               "Awake E", "OnEnable E"}));
    std::vector<std::string> rest(journal.lines.begin() + 10, journal.lines.end());
    // Starts follow the same order as the wakes: depth first through a root, then the next root,
    // and components of one node in the order they were added.
    EXPECT_EQ(rest,
              (std::vector<std::string>{"Start A", "Start B", "Start C", "Start D", "Start E"}));
    // The inactive branch has not woken at all.
    EXPECT_EQ(journal.Count("Awake I"), 0);
    EXPECT_EQ(journal.Count("Awake J"), 0);

    journal.Clear();
    engine.Frame(enginetest::kFrame);
    // The exact list also proves that no Start is repeated in the first frame after loading.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Update A", "Update B", "Update C",
                                                       "Update D", "Update E"}));
}

TEST_F(EngineLifecycleScene,
       ComponentUnderInactiveNodeWakesAtFirstActivationAndStartsBeforeItsFirstUpdate) {
    engine.Frame(enginetest::kFrame);
    journal.Clear();

    // Activation wakes the branch inside this call, parent before child, without waiting for a
    // frame.
    sleeper->SetActive(true);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"Awake I", "OnEnable I", "Awake J", "OnEnable J"}));

    journal.Clear();
    engine.Frame(enginetest::kFrame);
    // IndexOf gives -1 for a missing line, and -1 is less than any real index, so without this
    // check a missing Start would pass the comparison below.
    ASSERT_NE(journal.IndexOf("Start I"), -1);
    EXPECT_LT(journal.IndexOf("Start I"), journal.IndexOf("Update I"));
    EXPECT_LT(journal.IndexOf("Start J"), journal.IndexOf("Update J"));
    // Every Start of the frame before any Update of it.
    EXPECT_LT(journal.IndexOf("Start J"), journal.IndexOf("Update A"));

    // A second activation enables again but wakes and starts nobody again.
    journal.Clear();
    sleeper->SetActive(false);
    sleeper->SetActive(true);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"OnDisable I", "OnDisable J", "OnEnable I", "OnEnable J"}));
    engine.Frame(enginetest::kFrame);
    EXPECT_EQ(journal.Count("Start I"), 0);
    // The component keeps updating after being switched off and on, although it is not started a
    // second time.
    EXPECT_EQ(journal.Count("Update I"), 1);
}

// A component is enabled while its own flag, its node's flag and those of all the node's ancestors
// are on. A callback is due only when that combined state changes.
TEST_F(EngineLifecycleScene, EnableAndDisableFollowActiveInHierarchy) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // The steps are one sequence, not independent cases: each starts from the state the previous
    // one left. For example, childB is switched off while rootA is off, so switching rootA on
    // reports only A, and B and C follow when childB is switched on. Inserting or reordering steps
    // changes what the later ones must expect.
    const std::vector<Step> steps = {
        {"parent off disables the whole branch",
         [&] { rootA->SetActive(false); },
         {"OnDisable A", "OnDisable B", "OnDisable C"}},
        {"child off under an inactive parent changes nothing",
         [&] { childB->SetActive(false); },
         {}},
        {"parent on enables only what is active in hierarchy",
         [&] { rootA->SetActive(true); },
         {"OnEnable A"}},
        {"child on enables its branch",
         [&] { childB->SetActive(true); },
         {"OnEnable B", "OnEnable C"}},
        {"setting the same state again is silent", [&] { childB->SetActive(true); }, {}},
        {"moving under an inactive parent disables",
         [&] { childB->SetParent(sleeper); },
         {"OnDisable B", "OnDisable C"}},
        {"moving back under an active parent enables",
         [&] { childB->SetParent(rootA); },
         {"OnEnable B", "OnEnable C"}},
        {"a disabled component gets OnDisable", [&] { d->SetEnabled(false); }, {"OnDisable D"}},
        {"and OnEnable when enabled again", [&] { d->SetEnabled(true); }, {"OnEnable D"}},
    };
    for (const Step& step : steps) {
        // Cleared before each step, so an empty expected list really means that the step caused no
        // callback.
        journal.Clear();
        step.act();
        EXPECT_EQ(journal.lines, step.expected) << step.what;
    }
}

TEST_F(EngineLifecycleScene, UpdateSkipsDisabledComponentsAndInactiveNodes) {
    // Disabling one component leaves its node active, so E on the same node must still update.
    d->SetEnabled(false);
    // B and C both fall silent, C because its parent is now inactive.
    childB->SetActive(false);
    journal.Clear();
    engine.Frame(enginetest::kFrame);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Update A", "Update E"}));
}

TEST(EngineLifecycle, ComponentAddedAtRunTimeWakesAtOnceAndStartsNextFrame) {
    Journal journal;  // outlives the engine, whose tear-down still reports
    Engine engine;
    Node& node = engine.CreateNode("Late");
    Probe& first = node.AddComponent<Probe>(journal, "L");
    first.onUpdate = [&](Probe& self) {
        // Holds only while L is alone on the node, so M is added in the first frame and not again
        // in the second.
        if (self.node().GetComponent<Probe>() == &self && self.node().Components().size() == 1)
            self.node().AddComponent<Probe>(journal, "M");
    };
    // Outside a scene builder nothing is put off: AddComponent has already run Awake and OnEnable
    // when it returns.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Awake L", "OnEnable L"}));
    engine.Frame(enginetest::kFrame);
    // Added during L's Update: woken at once, no Update in the frame it was added.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Awake L", "OnEnable L", "Start L",
                                                       "Update L", "Awake M", "OnEnable M"}));
    journal.Clear();
    engine.Frame(enginetest::kFrame);
    // M starts before L's Update, because the Start pass of a frame comes before all of its
    // updates.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Start M", "Update L", "Update M"}));
}

TEST(EngineLifecycle, AwakeThatSwitchesItsNodeOffDefersTheRestOfTheNode) {
    Journal journal;
    Engine engine;
    engine.RegisterScene(0, [&](Engine& e) {
        Node& panel = e.CreateNode("Panel");
        // The hook can be set after AddComponent only because waking waits until the builder has
        // finished. In a running scene Awake would already be over.
        panel.AddComponent<Probe>(journal, "first").onAwake = [](Probe& self) {
            self.node().SetActive(false);
        };
        panel.AddComponent<Probe>(journal, "second");
        panel.AddChild("Child").AddComponent<Probe>(journal, "child");
        e.CreateNode("Next").AddComponent<Probe>(journal, "next");
    });
    engine.LoadSceneNow(0);
    // The first probe gets no OnEnable, because its node was off by the end of its Awake. The
    // second probe and the child are not woken at all, while the next root carries on as usual.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Awake first", "Awake next", "OnEnable next",
                                                       "Start next"}));
    journal.Clear();
    // Panel was created first, so it is root 0.
    Node* panel = engine.SceneRoots()[0].get();
    panel->SetActive(true);
    // The first probe is only enabled, since it has already had its Awake; the hook therefore does
    // not switch the panel off again. The others get the Awake that was put off.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"OnEnable first", "Awake second", "OnEnable second",
                                        "Awake child", "OnEnable child"}));
}

}  // namespace
