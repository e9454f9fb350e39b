// Engine costs per frame and per instantiation, and the heap traffic of a frame.
//
//   ./orderup_bench --benchmark_filter=Engine --benchmark_repetitions=5
//
// Targets on the development machine: a busy frame (1,000 nodes, 200 tweens, 100
// routines) within 50 us, instantiating a 50-node card within 20 us, and an idle
// frame with no heap allocation at all ("allocs/frame" counter).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "platform/core/Log.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Widgets.h"

// The test suite's allocation counter: one replaced operator new for the binary that
// counts only on the thread that asked.
using enginetest::CountAllocations;

namespace {

using engine::Engine;
using engine::Node;
using engine::RectTransform;
using engine::Ref;

// A fixed step, so a frame advances the simulation by the same amount however long it takes on the
// wall clock.
constexpr double kFrame = 1.0 / 60.0;

// A component that keeps references inside and outside its subtree, like a shop card.
class CardRefs : public engine::ComponentOf<CardRefs> {
  public:
    Ref<Node> icon;
    Ref<engine::Component> iconImage;
    Ref<Node> shop;
    // Each Ref the component holds has to be passed to remap here; one added above without a
    // matching call would be left out of the remapping. In BuildCard, icon and iconImage point
    // inside the card and shop points outside it, so a copy meets both cases.
    void RemapReferences(const engine::Remapper& remap) override {
        remap(icon);
        remap(iconImage);
        remap(shop);
    }
};

class Waiter : public engine::ComponentOf<Waiter> {
  public:
    long ticks = 0;
    // Has no exit of its own: each pass suspends for 0.1 s, about six frames of kFrame, then
    // counts one finished wait.
    engine::Routine Loop() {
        for (;;) {
            co_await engine::Wait(0.1f);
            ++ticks;
        }
    }
};

// An Update that does a little real work, like most game components.
class Spinner : public engine::ComponentOf<Spinner> {
  protected:
    // Scaled by the frame's delta, so the speed does not depend on the frame rate: at kFrame, 30 a
    // second comes to 0.5 a frame.
    void Update() override {
        engine::Vec3 e = node().LocalEulerAngles();
        e.z += 30.0f * engine::DeltaTime();
        node().SetLocalEulerAngles(e);
    }
};

// The remainder of kind by 4 picks the content, so a running counter passed as kind yields an even
// mix: image, text, button, bare layout. The button case makes a second node for its label, but
// only the outer node is returned; a caller that wants every node must collect the children
// itself.
Node& AddUiNode(Node& parent, const std::string& name, int kind, float y) {
    Node& n = parent.AddChild(name);
    n.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, y}, {300, 120});
    switch (kind % 4) {
        case 0:
            n.AddComponent<engine::Image>();
            break;
        case 1:
            n.AddComponent<engine::Text>().text = "label";
            break;
        case 2: {
            n.AddComponent<engine::Image>();
            n.AddComponent<engine::Button>().AddListener([] {});
            Node& label = n.AddChild(name + "Label");
            label.AddComponent<RectTransform>().Stretch();
            label.AddComponent<engine::Text>().text = "buy";
            break;
        }
        default:
            break;  // layout only
    }
    return n;
}

// About 1,000 nodes at depths 1 to 5 under a screen canvas, plus some world nodes.
std::vector<Node*> BuildBigScene(Engine& engine) {
    std::vector<Node*> nodes;
    Node& canvas = engine.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasScaler>();
    canvas.AddComponent<RectTransform>();
    nodes.push_back(&canvas);
    int counter = 0;
    // The size is tested only between panels. A panel adds 89 nodes: itself, 8 groups, 64 items
    // and 16 button labels. Ten panels and the canvas make 891, so it is the panel count that ends
    // this loop, not the 950 limit.
    for (int p = 0; p < 10 && nodes.size() < 950; ++p) {
        Node& panel = AddUiNode(canvas, "Panel" + std::to_string(p), 0, 0);
        nodes.push_back(&panel);
        for (int g = 0; g < 8; ++g) {
            Node& group =
                AddUiNode(panel, "Group" + std::to_string(g), 3, static_cast<float>(g) * 10);
            nodes.push_back(&group);
            for (int i = 0; i < 8; ++i) {
                Node& item = AddUiNode(group, "Item" + std::to_string(counter), counter,
                                       static_cast<float>(i));
                ++counter;
                nodes.push_back(&item);
                // Picks up the label that AddUiNode hangs under each button item.
                for (int k = 0; k < item.ChildCount(); ++k) nodes.push_back(item.Child(k));
            }
        }
    }
    Node& world = engine.CreateNode("World");
    nodes.push_back(&world);
    // Tops the list up to exactly 1,000. World is the 892nd entry, so 108 props follow, Prop892 to
    // Prop999, and the 36 whose number divides by 3 get a Spinner.
    while (nodes.size() < 1000) {
        Node& n = world.AddChild("Prop" + std::to_string(nodes.size()));
        if (nodes.size() % 3 == 0) n.AddComponent<Spinner>();
        nodes.push_back(&n);
    }
    return nodes;
}

// Needs the full list from BuildBigScene: the highest indices used are 895 for the single tweens,
// 934 for the sequences and 896 for the routines. A smaller scene or a wider stride would run past
// the end of the vector.
void AddRunningWork(Engine& engine, const std::vector<Node*>& nodes) {
    using engine::LoopType;
    auto& tweens = engine.Tweens();
    // 200 tweens that loop forever: 150 single ones and 50 sequences.
    for (int i = 0; i < 150; ++i) {
        Node& n = *nodes[static_cast<size_t>(1 + i * 6)];
        switch (i % 4) {
            case 0:
                tweens.Scale(n, {1.1f, 1.1f, 1}, 0.5f).SetLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                tweens.Rotate(n, {0, 0, 20}, 0.7f).SetLoops(-1, LoopType::Yoyo);
                break;
            case 2:
                tweens.LocalMove(n, {5, 5, 0}, 0.9f).SetLoops(-1, LoopType::Restart);
                break;
            default:
                // Not every fourth pick has an Image to fade. Scaling the node instead keeps the
                // number of tweens at 150 whatever the node carries.
                if (auto* img = n.GetComponent<engine::Image>())
                    tweens.Fade(*img, 0.3f, 0.6f).SetLoops(-1, LoopType::Yoyo);
                else
                    tweens.Scale(n, {0.9f, 0.9f, 1}, 0.4f).SetLoops(-1, LoopType::Yoyo);
        }
    }
    for (int i = 0; i < 50; ++i) {
        Node& n = *nodes[static_cast<size_t>(3 + i * 19)];
        engine::Sequence& s = tweens.Pulse(n, {0.8f, 1.0f}, 0.3f);
        s.AppendInterval(0.2f);
        s.SetLoops(-1);
    }
    // 100 routines waiting 0.1 s in a loop.
    for (int i = 0; i < 100; ++i) {
        // The stride of 9 gives each routine a Waiter on a node of its own.
        Waiter& w = nodes[static_cast<size_t>(5 + i * 9)]->AddComponent<Waiter>();
        w.StartCoroutine(w.Loop());
    }
}

// Declared ahead of the engine in each benchmark, so it is destroyed after it and the engine's
// teardown is silent too. The destructor turns the console on without regard to its earlier state.
struct QuietLog {
    QuietLog() { core::Log::SetConsole(false); }
    ~QuietLog() { core::Log::SetConsole(true); }
};

void BM_EngineFrame(benchmark::State& state) {
    QuietLog quiet;
    Engine engine;
    std::vector<Node*> nodes = BuildBigScene(engine);
    AddRunningWork(engine, nodes);
    engine.Advance(1.0);  // every Start done, every tween under way
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        // A fresh counter for each pass, read straight after the frame, so that only the frame's
        // own allocations enter the sum.
        CountAllocations count;
        engine.Frame(kFrame);
        allocations += count.Count();
        ++frames;
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
    // Read from the engine after the loop, so the report shows the work that was really active
    // rather than the number asked for.
    state.counters["tweens"] = static_cast<double>(engine.Tweens().ActiveCount());
    state.counters["routines"] = static_cast<double>(engine.RunningRoutineCount());
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// Idle means without AddRunningWork: no tweens or Waiter routines are added, but the Spinner
// components in the scene still have their Update.
void BM_EngineIdleFrame(benchmark::State& state) {
    QuietLog quiet;
    Engine engine;
    std::vector<Node*> nodes = BuildBigScene(engine);
    // Lets the scene settle first, so that one-time start-up work does not show up in the
    // allocation count.
    engine.Advance(1.0);
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        CountAllocations count;
        engine.Frame(kFrame);
        allocations += count.Count();
        ++frames;
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_EngineIdleFrame)->Unit(benchmark::kMicrosecond);

// A shop card: 50 nodes with rects, images, buttons and reference-holding components.
Node& BuildCard(Engine& engine, Node& shop) {
    Node& holder = engine.CreateNode("Templates");
    holder.SetActive(false);  // templates sit inactive, like a prefab
    Node& card = holder.AddChild("Card");
    card.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {400, 600});
    card.AddComponent<engine::Image>();
    CardRefs& refs = card.AddComponent<CardRefs>();
    // Starts at 1 for the card itself; holder is not counted. Each row adds itself and 6 cells, so
    // 7 rows give 1 + 7 * 7 = 50, and the limit in the inner loop is reached just as the last row
    // is full.
    int made = 1;
    for (int r = 0; r < 7; ++r) {
        Node& row = card.AddChild("Row" + std::to_string(r));
        row.AddComponent<RectTransform>().Place({0.5f, 1}, {0, -80.0f * static_cast<float>(r)},
                                                {380, 80});
        row.AddComponent<engine::Image>();
        ++made;
        for (int c = 0; c < 6 && made < 50; ++c, ++made) {
            Node& cell = row.AddChild("Cell" + std::to_string(c));
            cell.AddComponent<RectTransform>().Place({0, 0.5f}, {60.0f * static_cast<float>(c), 0},
                                                     {56, 56});
            cell.AddComponent<engine::Image>();
            if (c % 2 == 0) cell.AddComponent<engine::Button>().AddListener([](engine::Button&) {});
            // The last cell of each row points up at its own row, inside the card but outside the
            // cell's subtree, and at the shop. Its iconImage stays unset, so a copy also meets an
            // empty reference.
            if (c == 5) {
                CardRefs& inner = cell.AddComponent<CardRefs>();
                inner.icon = Ref<Node>(&row);
                inner.shop = Ref<Node>(&shop);
            }
        }
    }
    // The path must match the names built above, and the cell must have an Image: icon is
    // dereferenced below without a check.
    Node* icon = card.Find("Row0/Cell1");
    refs.icon = Ref<Node>(icon);
    refs.iconImage = Ref<engine::Component>(icon->GetComponent<engine::Image>());
    refs.shop = Ref<Node>(&shop);
    return card;
}

// Counts the node itself and, by recursion, its whole subtree, so a leaf gives 1 and the card
// gives 50.
int CountNodes(const Node& n) {
    int total = 1;
    for (int i = 0; i < n.ChildCount(); ++i) total += CountNodes(*n.Child(i));
    return total;
}

void BM_EngineInstantiate(benchmark::State& state) {
    QuietLog quiet;
    Engine engine;
    Node& canvas = engine.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<RectTransform>();
    Node& shop = canvas.AddChild("Shop");
    shop.AddComponent<RectTransform>().Stretch();
    Node& card = BuildCard(engine, shop);
    engine.Frame(kFrame);
    int nodes = CountNodes(card);
    long allocations = 0;
    for (auto _ : state) {
        CountAllocations count;
        Node& copy = engine.Instantiate(card, &shop);
        // Taken before the copy is destroyed, so allocations made by the teardown and the frame
        // after it stay out of the figure.
        allocations += count.Count();
        benchmark::DoNotOptimize(&copy);
        // With the clock stopped, the copy is destroyed and a frame is run, so that copies do not
        // pile up under shop and each pass starts from the same scene.
        state.PauseTiming();
        engine::Destroy(copy);
        engine.Frame(kFrame);
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
    state.counters["allocs/copy"] = state.iterations() ? static_cast<double>(allocations) /
                                                             static_cast<double>(state.iterations())
                                                       : 0;
}
BENCHMARK(BM_EngineInstantiate)->Unit(benchmark::kMicrosecond);

}  // namespace
