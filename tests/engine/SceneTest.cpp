// Scene loads at the end of the frame, persistent nodes, the first-instance-wins
// helper and the event system across a load.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Widgets.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Ref;
using enginetest::Journal;
using enginetest::kFrame;
using enginetest::Probe;

// A scene-independent manager: the first instance is kept, later copies remove their node.
class Keeper : public engine::ComponentOf<Keeper> {
  public:
    static inline Ref<Keeper> instance;
    explicit Keeper(Journal& journal) : journal_(&journal) {}
    int updates = 0;

  protected:
    void Awake() override {
        journal_->Add(engine::RegisterSingleton(instance, *this) ? "keeper kept" : "keeper copy");
    }
    void Update() override { ++updates; }
    void OnDestroy() override { journal_->Add("keeper destroyed " + node().name); }

  private:
    Journal* journal_;
};

struct EngineSceneLoads : ::testing::Test {
    Journal journal;  // outlives the engine, whose tear-down still reports
    Engine engine;

    void SetUp() override {
        Keeper::instance = nullptr;
        // Scene 0: the manager first, then a root that must still wake after the
        // manager's Awake moved its own root to the persistent list.
        engine.RegisterScene(0, [this](Engine& e) {
            e.CreateNode("Manager").AddComponent<Keeper>(journal);
            e.CreateNode("Menu").AddComponent<Probe>(journal, "menu");
            Node& pinned = e.CreateNode("Pinned");
            pinned.AddComponent<Probe>(journal, "pinned");
            e.DontDestroyOnLoad(pinned);  // marked by the builder itself
        });
        // Scene 1: a second manager copy and the level.
        engine.RegisterScene(1, [this](Engine& e) {
            e.CreateNode("ManagerCopy").AddComponent<Keeper>(journal);
            Node& level = e.CreateNode("Level");
            Probe& p = level.AddComponent<Probe>(journal, "level");
            p.onUpdate = [&e](Probe&) { e.LoadScene(0); };
        });
        engine.LoadSceneNow(0);
    }
};

TEST_F(EngineSceneLoads, BuilderScenesWakeEveryRootIncludingPersistentOnes) {
    EXPECT_EQ(journal.Count("keeper kept"), 1);
    EXPECT_EQ(journal.Count("Awake menu"), 1);
    EXPECT_EQ(journal.Count("Start menu"), 1);
    EXPECT_EQ(journal.Count("Awake pinned"), 1);
    EXPECT_EQ(journal.Count("Start pinned"), 1);
    EXPECT_EQ(engine.PersistentRoots().size(), 2u);
    EXPECT_EQ(engine.SceneRoots().size(), 1u);
}

TEST_F(EngineSceneLoads, LoadHappensAtFrameEndKeepsPersistentNodesAndDropsTheRest) {
    Node* menu = engine.Find("Menu");
    ASSERT_NE(menu, nullptr);
    Ref<Node> menuRef(menu);
    Ref<Node> managerRef(engine.Find("Manager"));
    Probe* menuProbe = menu->GetComponent<Probe>();
    bool checkedDuringFrame = false;
    menuProbe->onUpdate = [&](Probe&) {
        engine.LoadScene(1);
        // Nothing changes until the frame ends.
        EXPECT_EQ(engine.ActiveSceneIndex(), 0);
        EXPECT_EQ(engine.PendingSceneIndex(), 1);
        checkedDuringFrame = true;
    };
    journal.Clear();
    engine.Frame(kFrame);
    ASSERT_TRUE(checkedDuringFrame);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_EQ(engine.PendingSceneIndex(), -1);
    EXPECT_FALSE(menuRef);
    EXPECT_TRUE(managerRef);
    // The rest of the old scene's frame ran, then the old scene went, then the new one woke.
    EXPECT_LT(journal.IndexOf("Update pinned"), journal.IndexOf("OnDestroy menu"));
    EXPECT_LT(journal.IndexOf("OnDestroy menu"), journal.IndexOf("Awake level"));
    EXPECT_LT(journal.IndexOf("Awake level"), journal.IndexOf("Start level"));
    // The copy destroyed its node; the persistent nodes did not wake again.
    EXPECT_EQ(journal.Count("keeper copy"), 1);
    EXPECT_EQ(journal.Count("keeper kept"), 0);
    EXPECT_EQ(journal.Count("Awake pinned"), 0);
    EXPECT_EQ(Keeper::instance.Get(), managerRef->GetComponent<Keeper>());

    // The copy's node went with the same frame.
    EXPECT_EQ(journal.Count("keeper destroyed ManagerCopy"), 1);
    EXPECT_EQ(engine.Find("ManagerCopy"), nullptr);
    EXPECT_NE(engine.Find("Manager"), nullptr);
    EXPECT_EQ(engine.Find("Pinned")->GetComponent<Probe>()->Id(), "pinned");

    // Level's Update asks for scene 0 again: the kept manager still updates, once per frame.
    int before = Keeper::instance->updates;
    engine.Frame(kFrame);
    EXPECT_EQ(engine.ActiveSceneIndex(), 0);
    EXPECT_EQ(Keeper::instance->updates, before + 1);
    // Scene 0's builder pins a fresh node each time; its manager copy went.
    EXPECT_EQ(engine.PersistentRoots().size(), 3u);
    EXPECT_EQ(journal.Count("keeper destroyed Manager"), 1);
    EXPECT_NE(engine.Find("Menu"), nullptr);
}

TEST_F(EngineSceneLoads, LoadSceneNowCalledInsideAFrameWaitsForTheFrameEnd) {
    Node* menu = engine.Find("Menu");
    Probe* menuProbe = menu->GetComponent<Probe>();
    menuProbe->onUpdate = [&](Probe& self) {
        engine.LoadSceneNow(1);
        // The caller's own node must still be usable here.
        self.Note("after load call");
        EXPECT_EQ(self.node().name, "Menu");
    };
    engine.Frame(kFrame);
    EXPECT_EQ(journal.Count("after load call menu"), 1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_EQ(engine.Find("Menu"), nullptr);
}

TEST(EngineSceneLoad, UnknownSceneIsAnErrorNamingTheIndex) {
    Engine engine;
    core::LogCapture log;
    engine.LoadScene(7);
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Error, "build index 7"));
    EXPECT_EQ(engine.PendingSceneIndex(), -1);
    EXPECT_THROW(engine.LoadSceneNow(7), std::invalid_argument);
}

TEST(EngineSceneLoad, PressHeldAcrossALoadDoesNotClickTheNewScenesButton) {
    Engine engine;
    int clicks0 = 0, clicks1 = 0;
    auto build = [](Engine& e, int& clicks, const char* name) {
        Node& canvas = e.CreateNode("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::RectTransform>();
        Node& b = canvas.AddChild(name);
        b.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {400, 200});
        b.AddComponent<engine::Image>();
        b.AddComponent<engine::Button>().AddListener([&clicks] { ++clicks; });
    };
    engine.RegisterScene(0, [&](Engine& e) { build(e, clicks0, "Play"); });
    engine.RegisterScene(1, [&](Engine& e) { build(e, clicks1, "Back"); });
    engine.LoadSceneNow(0);
    engine::Vec2 centre{540, 960};

    engine.Events().PointerDown(centre);
    engine.Frame(kFrame);
    EXPECT_EQ(engine.Events().CurrentSelected(), engine.Find("Play"));
    engine.LoadScene(1);
    engine.Frame(kFrame);
    EXPECT_EQ(engine.Events().CurrentSelected(), nullptr);
    engine.Events().PointerUp(centre);
    engine.Frame(kFrame);
    EXPECT_EQ(clicks0, 0);
    EXPECT_EQ(clicks1, 0);
    // A fresh tap works in the new scene.
    enginetest::Tap(engine, centre);
    EXPECT_EQ(clicks1, 1);
}

}  // namespace
