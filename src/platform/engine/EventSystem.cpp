#include "platform/engine/EventSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"

namespace engine {

// Only a canvas on the root counts; one on a nested node is ignored. The result is null when the
// root has none.
const Canvas* CanvasOf(const Node& node) {
    const Node* root = &node;
    while (root->Parent()) root = root->Parent();
    return root->canvas();
}

void ForEachDrawnNode(const Engine& engine,
                      const std::function<void(Node&, const Canvas*)>& visit) {
    ForEachDrawnNode(engine,
                     [&visit](Node& n, const Canvas* canvas, const Rect*) { visit(n, canvas); });
}

void ForEachDrawnNode(const Engine& engine,
                      const std::function<void(Node&, const Canvas*, const Rect*)>& visit) {
    // Called for every drawn frame and every hit test: sort the few roots in place
    // (stable insertion sort) rather than on the heap.
    struct Entry {
        int order;
        Node* root;
        const Canvas* canvas;
    };
    constexpr size_t kInline = 32;
    std::array<Entry, kInline> inlineRoots;
    std::vector<Entry> heapRoots;
    size_t total = engine.SceneRoots().size() + engine.PersistentRoots().size();
    Entry* roots = inlineRoots.data();
    if (total > kInline) {
        heapRoots.resize(total);
        roots = heapRoots.data();
    }
    size_t count = 0;
    engine.ForEachRoot([&](Node& root) {
        const Canvas* c = root.canvas();
        Entry e{c ? c->sortingOrder : 0, &root, c};
        size_t i = count++;
        for (; i > 0 && roots[i - 1].order > e.order; --i) roots[i] = roots[i - 1];
        roots[i] = e;
    });
    // The clip in force lives on the stack of the walk: nothing is allocated for it.
    auto walk = [&](auto& self, Node& n, const Canvas* canvas, const Rect* clip) -> void {
        if (!n.ActiveSelf() || n.IsDestroyed()) return;
        visit(n, canvas, clip);
        if (n.ChildCount() == 0) return;
        Rect cut;
        const Rect* inner = clip;
        if (const RectMask* mask = n.GetComponent<RectMask>();
            mask && mask->enabled() && CanvasRectOf(n, canvas, cut)) {
            if (clip) cut = cut.Intersection(*clip);
            inner = &cut;
        }
        for (int i = 0; i < n.ChildCount(); ++i) self(self, *n.Child(i), canvas, inner);
    };
    for (size_t i = 0; i < count; ++i) walk(walk, *roots[i].root, roots[i].canvas, nullptr);
}

bool CanvasRectOf(const Node& node, const Canvas* canvas, Rect& out) {
    Rect world;
    if (const RectTransform* rt = node.rectTransform()) {
        world = rt->WorldRect();
    } else if (const Image* img = node.GetComponent<Image>()) {
        Vec3 p = node.Position();
        Vec3 s = node.WorldScale();
        float w = img->worldSize.x * s.x, h = img->worldSize.y * s.y;
        world = {p.x - w / 2, p.y - h / 2, w, h};
    } else {
        return false;
    }
    // Two opposite corners are mapped, then ordered with min and abs, because the mapping may flip
    // an axis.
    if (canvas && !canvas->screenSpace) {
        Vec2 a = canvas->WorldToCanvas({world.x, world.y, 0});
        Vec2 b = canvas->WorldToCanvas({world.x + world.width, world.y + world.height, 0});
        world = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // A negative scale gives a negative size. An image 4 wide at x = 10 with scale -1 starts as x
    // 12, width -4, and becomes x 8, width 4.
    if (world.width < 0) {
        world.x += world.width;
        world.width = -world.width;
    }
    if (world.height < 0) {
        world.y += world.height;
        world.height = -world.height;
    }
    out = world;
    return true;
}

Node* EventSystem::HitTest(const Engine& engine, Vec2 p) const {
    Node* hit = nullptr;
    ForEachDrawnNode(engine, [&](Node& n, const Canvas* canvas, const Rect* clip) {
        const Graphic* g = n.GetComponent<Image>();
        if (!g) g = n.GetComponent<Text>();
        if (!g || !g->raycastTarget || !g->enabled()) return;
        // What a mask hides cannot be tapped.
        if (clip && !clip->Contains(p)) return;
        Rect r;
        if (CanvasRectOf(n, canvas, r) && r.Contains(p)) hit = &n;  // later = drawn on top
    });
    return hit;
}

Button* EventSystem::ButtonAt(const Engine& engine, Vec2 p) const {
    Button* found = nullptr;
    // The climb goes on to the root after a button is found, because a holding TapDelay further up
    // must still refuse the tap.
    for (Node* n = HitTest(engine, p); n; n = n->Parent()) {
        // A panel that has only just opened keeps every tap off its buttons.
        if (const TapDelay* delay = n->GetComponent<TapDelay>(); delay && delay->Holding())
            return nullptr;
        Button* b = n->GetComponent<Button>();
        if (!found && b && b->enabled() && !b->IsDestroyed()) found = b;
    }
    return found;
}

void EventSystem::ProcessInput(Engine& engine) {
    if (queue_.empty()) return;
    // Handlers may queue more input (automation); take a snapshot.
    for (size_t i = 0; i < queue_.size(); ++i) {
        // A click asked for another scene: this one is on its way out, and what is left
        // of this frame's input (the second click of a double click) must not act on it.
        if (engine.PendingSceneIndex() >= 0) break;
        Event e = queue_[i];
        switch (e.kind) {
            case Kind::Down:
                Down(engine, e.point, false);
                break;
            case Kind::Move:
                Move(engine, e.point);
                break;
            case Kind::Up:
                Up(engine, e.point, true);
                break;
            case Kind::Cancel:
                Up(engine, e.point, false);
                break;
            case Kind::Key: {
                Vec2 at;
                if (down_ || !KeyTarget(engine, e.key, e.number, at)) break;
                Down(engine, at, true);
                Up(engine, at, true);
                break;
            }
        }
    }
    queue_.clear();
}

bool EventSystem::KeyTarget(const Engine& engine, Shortcut key, int number, Vec2& out) const {
    const Node* target = nullptr;
    const Canvas* targetCanvas = nullptr;
    ForEachDrawnNode(engine, [&](Node& n, const Canvas* canvas) {
        const KeyShortcut* shortcut = n.GetComponent<KeyShortcut>();
        if (!shortcut || !shortcut->enabled() || shortcut->key != key) return;
        if (key != Shortcut::Numbered) {
            target = &n;
            targetCanvas = canvas;
            return;
        }
        // The order the player reads them in: rows from the top, each from the left (the
        // children may be in another order, such as the lower row first to draw on top).
        struct Placed {
            const Node* node;
            Rect rect;
        };
        std::vector<Placed> placed;
        for (int i = 0; i < n.ChildCount(); ++i) {
            const Node* child = n.Child(i);
            Rect r;
            if (!child->ActiveSelf() || child->IsDestroyed() || !CanvasRectOf(*child, canvas, r))
                continue;
            placed.push_back({child, r});
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            const float ay = a.rect.Center().y, by = b.rect.Center().y;
            if (std::abs(ay - by) > std::min(a.rect.height, b.rect.height) / 2) return ay > by;
            return a.rect.Center().x < b.rect.Center().x;
        });
        if (number >= 1 && static_cast<size_t>(number) <= placed.size()) {
            target = placed[static_cast<size_t>(number) - 1].node;
            targetCanvas = canvas;
        }
    });
    Rect r;
    if (!target || !CanvasRectOf(*target, targetCanvas, r)) return false;
    out = r.Center();
    return true;
}

void EventSystem::Down(Engine& engine, Vec2 p, bool byKey) {
    down_ = true;
    dragging_ = false;
    pressPoint_ = lastPoint_ = p;
    pressTime_ = engine.UnscaledTime();
    pressByKey_ = byKey;
    if (!byKey && HoldsPress(p, pressTime_)) {
        // The second click of a double click whose first one changed the screen: the player
        // aimed it at the old screen. The press is taken and goes nowhere, its release too.
        pressed_ = nullptr;
        selected_ = nullptr;
        dragTarget_ = nullptr;
        return;
    }
    Node* hit = HitTest(engine, p);
    Button* button = ButtonAt(engine, p);
    pressed_ = Ref<Button>(button && button->interactable ? button : nullptr);
    selected_ = Ref<Node>(pressed_ ? &pressed_->node() : nullptr);
    ScrollRect* scroll = hit ? hit->GetComponentInParent<ScrollRect>() : nullptr;
    dragTarget_ = Ref<ScrollRect>(scroll && scroll->enabled() ? scroll : nullptr);
}

void EventSystem::Move(Engine&, Vec2 p) {
    if (!down_) return;
    Vec2 delta = p - lastPoint_;
    if (!dragging_) {
        Vec2 total = p - pressPoint_;
        // Distance is measured from the press point, so slow steps add up: with a threshold of 12,
        // steps of 5 start the drag at the third, at 15.
        if (std::hypot(total.x, total.y) < dragThreshold) return;
        dragging_ = true;
        if (ScrollRect* s = dragTarget_.Get()) {
            // A drag is not a tap: the button under the finger lets go.
            pressed_ = nullptr;
            s->BeginDrag({p, total});
            delta = {0, 0};
            s->Drag({p, total});
        } else {
            // Wandering off a button without a scroll view still cancels the click.
            pressed_ = nullptr;
        }
    } else if (ScrollRect* s = dragTarget_.Get()) {
        s->Drag({p, delta});
    }
    lastPoint_ = p;
}

void EventSystem::Up(Engine& engine, Vec2 p, bool clicks) {
    if (!down_) return;
    down_ = false;
    if (dragging_) {
        dragging_ = false;
        if (ScrollRect* s = dragTarget_.Get()) s->EndDrag({p, p - lastPoint_});
        dragTarget_ = nullptr;
        return;
    }
    Button* pressed = pressed_.Get();
    pressed_ = nullptr;
    dragTarget_ = nullptr;
    if (!clicks || !pressed || !pressed->interactable || !pressed->enabled() ||
        !pressed->node().ActiveInHierarchy())
        return;
    if (ButtonAt(engine, p) != pressed) return;
    pressed->Click();
    // A pointer's click that asked for another scene: the rest of its double click is
    // held back once that scene is built. A key's asks for nothing of the kind.
    if (!pressByKey_ && engine.PendingSceneIndex() >= 0)
        loadingClick_ = {pressPoint_, pressTime_, true};
}

void EventSystem::SceneLoaded() {
    Reset();
    heldAfterLoad_ = std::exchange(loadingClick_, PressMark{});
}

bool EventSystem::HoldsPress(Vec2 p, double unscaledTime) const {
    if (!heldAfterLoad_.valid) return false;
    // The same slack as the routine waits: the frame that ends the window takes the press.
    if (unscaledTime + 1e-6 >= heldAfterLoad_.at + doubleClickSeconds) return false;
    const Vec2 d = p - heldAfterLoad_.point;
    return std::hypot(d.x, d.y) <= doubleClickRadius;
}

// With down_ false, a later move or release of the dropped press is ignored.
void EventSystem::Reset() {
    queue_.clear();
    selected_ = nullptr;
    pressed_ = nullptr;
    dragTarget_ = nullptr;
    down_ = dragging_ = false;
}

}  // namespace engine
