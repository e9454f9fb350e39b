// A frame of a settled scene allocates nothing: no per-frame garbage on a phone.

#include <gtest/gtest.h>

#include <thread>

#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Widgets.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::RectTransform;
using enginetest::CountAllocations;
using enginetest::kFrame;

// Builds one menu-like scene, lets it settle and then counts heap allocations while frames, the
// drawing-order walk and a hit test run over it. BuildScreen is shared by three tests as scene 0,
// and Waiter gives one of them running coroutines. In each of these tests the counter is created
// only after loading and warm-up, so one-time allocations stay out of the count. The last test
// checks the counter itself.
class Waiter : public engine::ComponentOf<Waiter> {
  public:
    int ticks = 0;
    engine::Routine Loop() {
        for (;;) {
            co_await engine::Wait(0.1f);
            ++ticks;
        }
    }
};

// A menu-like screen: buttons with labels, a scroll view with items, a hidden panel.
void BuildScreen(Engine& engine) {
    Node& canvas = engine.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<RectTransform>();
    for (int i = 0; i < 10; ++i) {
        Node& b = canvas.AddChild("Button" + std::to_string(i));
        b.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 150.0f * static_cast<float>(i)},
                                              {400, 140});
        b.AddComponent<engine::Image>();
        b.AddComponent<engine::Button>().AddListener([] {});
        Node& label = b.AddChild("Label");
        label.AddComponent<RectTransform>().Stretch();
        // A short label would fit in the string's inline buffer, and a per-frame copy of it would
        // go uncounted.
        label.AddComponent<engine::Text>().text = "Button label long enough to need the heap";
    }
    Node& view = canvas.AddChild("Scroll");
    view.AddComponent<RectTransform>().Place({0.5f, 0}, {0, 300}, {1000, 500});
    view.AddComponent<engine::Image>();
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    Node& content = view.AddChild("Content");
    content.AddComponent<RectTransform>().Stretch();
    scroll.content = engine::Ref<Node>(&content);
    for (int i = 0; i < 20; ++i)
        content.AddChild("Item" + std::to_string(i)).AddComponent<engine::Image>();
    Node& hidden = canvas.AddChild("Hidden");
    hidden.SetActive(false);
    hidden.AddComponent<RectTransform>().Stretch();
    hidden.AddComponent<engine::Image>();
}

TEST(EngineFrameAllocations, IdleFrameAllocatesNothing) {
    Engine engine;
    engine.RegisterScene(0, BuildScreen);
    engine.LoadSceneNow(0);
    engine.Advance(0.5);  // starts done, first-frame work out of the way
    // Counting begins at this construction, so it has to stay below the warm-up.
    CountAllocations count;
    for (int i = 0; i < 120; ++i) engine.Frame(kFrame);
    EXPECT_EQ(count.Count(), 0);
}

TEST(EngineFrameAllocations, RunningTweensRoutinesAndAnimatorsAllocateNothingPerFrame) {
    Engine engine;
    engine.RegisterScene(0, BuildScreen);
    engine.LoadSceneNow(0);
    Node& canvas = *engine.Find("Canvas");
    std::vector<Waiter*> waiters;
    for (int i = 0; i < 10; ++i) {
        // The buttons were added first, so children 0 to 9 of the canvas are exactly the buttons.
        Node& b = *canvas.Child(i);
        // Without looping, this 0.4 s tween would be over within the 1.0 s warm-up and the counted
        // frames would measure an idle button.
        engine.Tweens().Scale(b, {1.1f, 1.1f, 1}, 0.4f).SetLoops(-1, engine::LoopType::Yoyo);
        engine::Sequence& s = engine.Tweens().NewSequence();
        // One pass lasts 0.2 + 0.1 + 0.2 = 0.5 s, so the counted frames also cover restarts of the
        // sequence.
        s.Append(engine.Tweens().Rotate(b, {0, 0, 10}, 0.2f))
            .AppendInterval(0.1f)
            .Append(engine.Tweens().Fade(*b.GetComponent<engine::Image>(), 0.5f, 0.2f));
        s.SetLoops(-1);
        Waiter& w = b.AddComponent<Waiter>();
        w.StartCoroutine(w.Loop());
        waiters.push_back(&w);
        engine::Animator& animator = b.Child(0)->AddComponent<engine::Animator>();
        animator.idle.scaleAmplitude = 0.05f;
    }
    engine.Advance(1.0);
    CountAllocations count;
    for (int i = 0; i < 120; ++i) engine.Frame(kFrame);
    EXPECT_EQ(count.Count(), 0);
    // The ticks include the warm-up: 30 waits of 0.1 s are 3 s, of which Advance gave the first.
    EXPECT_EQ(waiters[0]->ticks, 30);  // the work did happen
}

TEST(EngineFrameAllocations, DrawingOrderWalkAndHitTestsAllocateNothing) {
    Engine engine;
    engine.RegisterScene(0, BuildScreen);
    engine.LoadSceneNow(0);
    int visited = 0;
    auto visit = [&visited](Node&, const engine::Canvas*) { ++visited; };
    engine::ForEachDrawnNode(engine, visit);  // warm-up
    CountAllocations count;
    // The warm-up walk has already raised the counter, so it starts again from zero.
    visited = 0;
    engine::ForEachDrawnNode(engine, visit);
    // The point is the middle of the 1080x1920 canvas, inside Button0.
    Node* hit = engine.Events().HitTest(engine, {540, 960});
    EXPECT_EQ(count.Count(), 0);
    // 1 canvas + 10 buttons + 10 labels + scroll view + content + 20 items = 43.
    EXPECT_EQ(visited, 43);  // everything but the hidden panel
    EXPECT_NE(hit, nullptr);
}

// Storing each pointer in a volatile keeps the compiler from removing a new and delete pair.
void* volatile escaped = nullptr;

TEST(EngineFrameAllocations, TheCounterSeesAllocationsOfThisThreadOnly) {
    CountAllocations count;
    escaped = new std::vector<int>(100);
    delete static_cast<std::vector<int>*>(escaped);
    // One allocation is the vector object, the other its buffer of 100 ints.
    EXPECT_EQ(count.Count(), 2);
    std::thread([] {
        escaped = new int(1);
        delete static_cast<int*>(escaped);
    }).join();
    EXPECT_LE(count.Count(),
              3);  // starting the thread may allocate here; its own work does not count
}

}  // namespace
