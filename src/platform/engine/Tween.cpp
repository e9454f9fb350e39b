/*
 * Advances timed changes of nodes and images, singly or grouped in sequences. TweenManager owns
 * the list, and its Update passes the frame's time to Tween::Advance, which handles delay and
 * loops and calls Goto with a time inside one pass. A Tweener turns that time into a property
 * value; a Sequence is itself a tween and hands the time on to its items through their Advance, so
 * sequences nest. A tween moved into a sequence leaves the manager's list and is driven by the
 * sequence instead. Stopped tweens are marked while an update runs and removed at its end.
 */
#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Core.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"

namespace engine {

namespace {
constexpr double kSlack = 1e-6;

// The result lies above -180 and up to 180. fmod keeps the sign, so both ends need a correction:
// 270 becomes -90, -270 becomes 90 and -180 becomes 180.
float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
}  // namespace

float EaseValue(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutBack: {
            // Passes 1 before settling: t = 0.5 gives about 1.088, so callers must accept a factor
            // above 1.
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutSine:
            return -(std::cos(3.14159265f * t) - 1) / 2;
    }
    return t;
}

// ---- Tween ------------------------------------------------------------------

bool Tween::Advance(double dt) {
    elapsed_ += dt;
    if (elapsed_ + kSlack < delay_) {
        if (dt < 0) Goto(0);  // played back into the delay
        return false;
    }
    double t = std::max(0.0, elapsed_ - delay_);
    double d = Duration();
    // A zero duration would divide by zero below. It finishes at once whatever the loop count, and
    // Goto(0) already shows a Tweener's end value, because 0 >= duration_.
    if (d <= 0) {
        Goto(0);
        return true;
    }
    bool forever = loops_ < 0;
    long lastLoop = forever ? std::numeric_limits<long>::max() : loops_ - 1;
    // Number of the pass at t, counted from 0. With d = 1 and three loops, t = 2.5 gives index 2,
    // while t = 3 gives 3, past lastLoop 2, so the tween is finished.
    long index = static_cast<long>(std::floor((t + kSlack) / d));
    bool finished = !forever && index > lastLoop;
    // Finish every loop we have gone past before showing the current one.
    long upTo = finished ? lastLoop : index;
    // A long frame can jump over several passes; each still ends on its boundary, so a looping
    // sequence fires its callbacks in the skipped ones too. Odd Yoyo passes run backwards and end
    // at 0.
    while (loopIndex_ < upTo) {
        bool wasBackwards = loopType_ == LoopType::Yoyo && loopIndex_ % 2 == 1;
        Goto(wasBackwards ? 0.0f : static_cast<float>(d));
        if (loopType_ == LoopType::Restart) Rewind();
        ++loopIndex_;
    }
    if (finished) {
        bool backwards = loopType_ == LoopType::Yoyo && lastLoop % 2 == 1;
        Goto(backwards ? 0.0f : static_cast<float>(d));
        return true;
    }
    // Under Yoyo with d = 1, t = 1.25 is index 1 and within 0.25, so Goto gets 0.75. The max
    // absorbs a slightly negative rest when kSlack has already pushed index up.
    double within = std::max(0.0, t - static_cast<double>(index) * d);
    bool backwards = loopType_ == LoopType::Yoyo && index % 2 == 1;
    Goto(static_cast<float>(backwards ? d - within : within));
    return false;
}

// ---- Tweener ------------------------------------------------------------------

Tweener::Tweener(Property property, Node& target, float duration)
    : property_(property), node_(&target), duration_(duration) {}

Tweener::Tweener(Property property, Image& target, float duration)
    : property_(property), node_(&target.node()), image_(&target), duration_(duration) {}

bool Tweener::TargetAlive() const {
    Node* n = node_.Get();
    if (!n || n->IsDestroyed()) return false;
    if (property_ == Property::Color || property_ == Property::Fade) return image_.Get() != nullptr;
    return true;
}

// Runs at the first Goto rather than at creation, so a delayed or appended tween starts from the
// value its predecessors left. The captured start is kept for later loops and rewinds.
void Tweener::Capture() {
    Node& n = *node_;
    switch (property_) {
        case Property::Scale:
            fromVector_ = n.LocalScale();
            break;
        case Property::Move:
        case Property::MoveX:
        case Property::MoveY:
            fromVector_ = n.Position();
            break;
        case Property::LocalMove:
            fromVector_ = n.LocalPosition();
            break;
        case Property::Rotate:
            fromVector_ = n.LocalEulerAngles();
            break;
        case Property::Color:
        case Property::Fade:
            fromColor_ = image_->color;
            break;
    }
    captured_ = true;
}

void Tweener::Rewind() {
    if (!captured_ || !TargetAlive()) return;
    Goto(0);
}

void Tweener::Goto(float t) {
    if (!TargetAlive()) return;
    if (!captured_) Capture();
    // The end shows the target exactly: a pulse back to 1 ends on 1, not on 0.99999994,
    // and a rotation the short way round ends on the angle asked for.
    bool atEnd = t >= duration_;
    float k = atEnd ? 1.0f : EaseValue(ease_, duration_ > 0 ? t / duration_ : 1.0f);
    auto lerp = [&](Vec3 a, Vec3 b) { return atEnd ? b : Vec3::Lerp(a, b, k); };
    auto mix = [&](float a, float b) { return atEnd ? b : a + (b - a) * k; };
    Node& n = *node_;
    switch (property_) {
        case Property::Scale:
            n.SetLocalScale(lerp(fromVector_, toVector));
            break;
        case Property::Move:
            n.SetPosition(lerp(fromVector_, toVector));
            break;
        case Property::MoveX: {
            // Reads the current position and replaces x alone, so a MoveY on the same node can run
            // alongside.
            Vec3 p = n.Position();
            p.x = mix(fromVector_.x, toVector.x);
            n.SetPosition(p);
            break;
        }
        case Property::MoveY: {
            Vec3 p = n.Position();
            p.y = mix(fromVector_.y, toVector.y);
            n.SetPosition(p);
            break;
        }
        case Property::LocalMove:
            n.SetLocalPosition(lerp(fromVector_, toVector));
            break;
        case Property::Rotate: {
            if (atEnd) {
                n.SetLocalEulerAngles(toVector);
                break;
            }
            // From 350 to 10 degrees the difference is -340; Fast wraps it to 20 and turns the
            // short way. Otherwise the full difference is turned.
            Vec3 delta = toVector - fromVector_;
            if (rotateMode == RotateMode::Fast)
                delta = {WrapDegrees(delta.x), WrapDegrees(delta.y), WrapDegrees(delta.z)};
            n.SetLocalEulerAngles(fromVector_ + delta * k);
            break;
        }
        case Property::Color:
            image_->color = atEnd ? toColor : engine::Color::Lerp(fromColor_, toColor, k);
            break;
        case Property::Fade: {
            engine::Color c = image_->color;
            c.a = mix(fromColor_.a, toColor.a);
            image_->color = c;
            break;
        }
    }
}

// ---- Sequence ------------------------------------------------------------------

Sequence::Sequence(std::shared_ptr<const LifeToken> scene)
    : ownerKind_(Owner::Scene), scene_(std::move(scene)) {
    ease_ = Ease::Linear;
}

Sequence::Sequence(Node& owner) : ownerKind_(Owner::Node), ownerNode_(&owner) {
    ease_ = Ease::Linear;
}

Sequence::Sequence(Component& owner) : ownerKind_(Owner::Component), ownerComponent_(&owner) {
    ease_ = Ease::Linear;
}

// From the destroy call on, not only once the owner is freed at the end of the frame.
bool Sequence::OwnerAlive() const {
    switch (ownerKind_) {
        case Owner::Scene:
            return scene_->alive;
        case Owner::Node:
            return ownerNode_ && !ownerNode_->IsDestroyed();
        case Owner::Component:
            return ownerComponent_ && !ownerComponent_->IsDestroyed();
    }
    return false;
}

void Sequence::Add(float at, Tween& tween) {
    if (&tween == this) {
        Log::Error("Sequence -> a sequence cannot contain itself");
        return;
    }
    std::unique_ptr<Tween> owned = Tweens().Adopt(tween);
    if (!owned) {
        Log::Error("Sequence -> the tween is already part of a sequence or has finished");
        return;
    }
    owned->owned_ = true;
    // A start of 1, delay 0.5, duration 2 and three loops end at 7.5. Endless loops count as one
    // pass. The end is fixed here, so delay and loops must be set before the tween is added.
    float end = at + static_cast<float>(owned->delay_) +
                owned->Duration() * static_cast<float>(std::max(1, owned->loops_));
    Item item{at, end, std::move(owned), {}};
    // Keep items ordered by start so later tweens of the same property win.
    auto pos = std::upper_bound(items_.begin(), items_.end(), at,
                                [](float a, const Item& i) { return a < i.at; });
    items_.insert(pos, std::move(item));
    duration_ = std::max(duration_, end);
}

Sequence& Sequence::Append(Tween& tween) {
    lastStart_ = duration_;
    Add(duration_, tween);
    return *this;
}

// Starts together with the last appended tween, even after AppendInterval: append 2 seconds, add a
// pause of 1, and a joined tween still starts at 0.
Sequence& Sequence::Join(Tween& tween) {
    Add(lastStart_, tween);
    return *this;
}

Sequence& Sequence::Insert(float at, Tween& tween) {
    Add(at, tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    duration_ += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // With non-negative times nothing in items_ starts after duration_, so pushing to the back
    // keeps the order.
    Item item{duration_, duration_, nullptr, std::move(callback)};
    items_.push_back(std::move(item));
    return *this;
}

// One lost target or owner ends the whole sequence, and a nested sequence passes its loss upwards.
bool Sequence::TargetAlive() const {
    if (!OwnerAlive()) return false;
    for (const Item& item : items_)
        if (item.tween && !item.tween->TargetAlive()) return false;
    return true;
}

void Sequence::Goto(float t) {
    if (t + kSlack < position_) {
        GoBack(t);
        position_ = t;
        return;
    }
    position_ = t;
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (t + kSlack < item.at) continue;
        if (item.finished) continue;
        if (!item.tween) {
            item.finished = true;
            // Moved out for the call and back after it: no copy, so a looping
            // sequence allocates nothing per loop.
            auto callback = std::move(item.callback);
            if (callback) callback();
            // Indexed anew because the callback may have added items and moved the vector's
            // storage, leaving item dangling.
            if (!items_[i].callback) items_[i].callback = std::move(callback);
            if (Stopped()) return;
            continue;
        }
        Tween& tw = *item.tween;
        if (tw.killed_) continue;
        item.started = true;
        double local = static_cast<double>(t) - item.at;
        // The child gets the difference to its own clock: an item at 2 with 0.2 elapsed is
        // advanced by 0.3 when t = 2.5. This brings it to the sequence's time however long the
        // frame was.
        if (!tw.Advance(local - tw.elapsed_)) continue;
        item.finished = true;
        if (tw.onComplete_) {
            auto callback = std::move(tw.onComplete_);
            callback();
            // tw stays valid even if items_ grew, because the tween itself lives on the heap. A
            // handler set during the call wins over the old one.
            if (!tw.onComplete_) tw.onComplete_ = std::move(callback);
            if (Stopped()) return;
        }
    }
}

// Playing in reverse (a yoyo loop): later items first, back towards their start values;
// callbacks do not run backwards, they are armed again for the next forward pass.
void Sequence::GoBack(float t) {
    // Going from 2 back to 0.5 over tweens spanning 0 to 1 and 1 to 2, the second returns to its
    // start first; then the first is set to 0.5 and has the last word.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        Item& item = *it;
        if (!item.tween) {
            if (t + kSlack < item.at) item.finished = false;
            continue;
        }
        if (!item.started || item.tween->killed_) continue;
        // Still over at t: its end state stands. Touching it would put its end value
        // back over a later item of the same property that was just played back.
        if (t + kSlack >= item.end) continue;
        Tween& tw = *item.tween;
        double local = std::max(0.0, static_cast<double>(t) - item.at);
        if (local < tw.elapsed_) tw.Advance(local - tw.elapsed_);
        item.finished = false;
    }
}

void Sequence::Rewind() {
    // Backwards, so that of several tweens on one property the earliest start value is written
    // last. Clocks and flags are reset for the next pass, while captured start values stay.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->tween && it->started) {
            it->tween->Rewind();
            it->tween->elapsed_ = 0;
            it->tween->loopIndex_ = 0;
        }
        it->started = false;
        it->finished = false;
    }
    // Without this the next Goto would take the smaller time for reverse play.
    position_ = 0;
}

// ---- manager ------------------------------------------------------------------

TweenManager& Tweens() {
    return Engine::Current().Tweens();
}

Tweener& TweenManager::Scale(Node& node, Vec3 to, float duration) {
    auto& t = Add(std::make_unique<Tweener>(Tweener::Property::Scale, node, duration));
    t.toVector = to;
    return t;
}

Tweener& TweenManager::Move(Node& node, Vec3 worldTo, float duration) {
    auto& t = Add(std::make_unique<Tweener>(Tweener::Property::Move, node, duration));
    t.toVector = worldTo;
    return t;
}

Tweener& TweenManager::MoveX(Node& node, float worldX, float duration) {
    auto& t = Add(std::make_unique<Tweener>(Tweener::Property::MoveX, node, duration));
    t.toVector = {worldX, 0, 0};
    return t;
}

Tweener& TweenManager::MoveY(Node& node, float worldY, float duration) {
    auto& t = Add(std::make_unique<Tweener>(Tweener::Property::MoveY, node, duration));
    t.toVector = {0, worldY, 0};
    return t;
}

Tweener& TweenManager::LocalMove(Node& node, Vec3 to, float duration) {
    auto& t = Add(std::make_unique<Tweener>(Tweener::Property::LocalMove, node, duration));
    t.toVector = to;
    return t;
}

Tweener& TweenManager::Rotate(Node& node, Vec3 euler, float duration, RotateMode mode) {
    auto& t = Add(std::make_unique<Tweener>(Tweener::Property::Rotate, node, duration));
    t.toVector = euler;
    t.rotateMode = mode;
    return t;
}

Tweener& TweenManager::Color(Image& image, engine::Color to, float duration) {
    auto& t = Add(std::make_unique<Tweener>(Tweener::Property::Color, image, duration));
    t.toColor = to;
    return t;
}

Tweener& TweenManager::Fade(Image& image, float alpha, float duration) {
    auto& t = Add(std::make_unique<Tweener>(Tweener::Property::Fade, image, duration));
    t.toColor = image.color;
    t.toColor.a = alpha;
    return t;
}

Sequence& TweenManager::NewSequence() {
    return Add(std::make_unique<Sequence>(scene_));
}

Sequence& TweenManager::NewSequence(Node& owner) {
    return Add(std::make_unique<Sequence>(owner));
}

Sequence& TweenManager::NewSequence(Component& owner) {
    return Add(std::make_unique<Sequence>(owner));
}

// Scales {1.2, 1} with step 0.1 grow to 1.2 and return to 1 in 0.2 seconds; each step captures its
// start when its turn comes.
Sequence& TweenManager::Pulse(Node& node, std::initializer_list<float> scales, float step) {
    Sequence& s = NewSequence(node);
    for (float k : scales) s.Append(Scale(node, {k, k, k}, step));
    return s;
}

std::unique_ptr<Tween> TweenManager::Adopt(Tween& tween) {
    for (auto it = active_.rbegin(); it != active_.rend(); ++it)
        if (it->get() == &tween) {
            // Erasing the entry would shift the others under an Update that is walking the list by
            // index.
            std::unique_ptr<Tween> owned = std::move(*it);
            // Leave a null slot; it is swept after the current update.
            sweep_ = true;
            return owned;
        }
    return nullptr;
}

void TweenManager::Update(double dt) {
    // Fixed before the loop: tweens that callbacks append wait for the next update. Access goes by
    // index because such an append can move the list's storage.
    size_t count = active_.size();
    updating_ = true;
    for (size_t i = 0; i < count; ++i) {
        Tween* t = active_[i].get();
        if (!t || t->killed_ || t->completed_) {
            sweep_ = true;
            continue;
        }
        if (!t->TargetAlive()) {
            t->killed_ = true;
            sweep_ = true;
            continue;
        }
        if (t->Advance(dt)) {
            t->completed_ = true;
            sweep_ = true;
            // Advance may have run a sequence callback that killed this tween or destroyed its
            // target, so both are checked again.
            if (t->onComplete_ && !t->killed_ && t->TargetAlive()) {
                auto callback = std::move(t->onComplete_);
                callback();
            }
        }
    }
    updating_ = false;
    if (sweep_) {
        sweep_ = false;
        active_.erase(std::remove_if(active_.begin(), active_.end(),
                                     [](const std::unique_ptr<Tween>& t) {
                                         return !t || t->killed_ || t->completed_;
                                     }),
                      active_.end());
    }
}

void TweenManager::KillAll() {
    if (!updating_) {
        // Destroys the tweens at once, so references to them end here; no completion callback
        // runs.
        active_.clear();
        return;
    }
    // Called from a completion callback: the update loop still holds these tweens.
    for (auto& t : active_)
        if (t) t->killed_ = true;
    sweep_ = true;
}

void TweenManager::OnSceneUnloaded() {
    // Leaves the sequences bound to the old scene without an owner; later ones get the new token.
    // This must precede the loop, which sees it through TargetAlive.
    scene_->alive = false;
    scene_ = std::make_shared<LifeToken>();
    // Marked, not erased: this may run while Update walks the list.
    for (auto& t : active_)
        if (t && !t->killed_ && !t->TargetAlive()) {
            t->killed_ = true;
            sweep_ = true;
        }
}

void TweenManager::KillTweensOf(const Node& node) {
    for (auto& t : active_) {
        // Sequences fail this cast, so tweens inside them keep running.
        auto* tw = dynamic_cast<Tweener*>(t.get());
        if (tw && tw->IsBoundTo(node)) tw->Kill();
    }
}

size_t TweenManager::ActiveCount() const {
    // A sequence counts as one; the tweens it holds are not in the list.
    return static_cast<size_t>(
        std::count_if(active_.begin(), active_.end(),
                      [](const std::unique_ptr<Tween>& t) { return t && t->IsActive(); }));
}

}  // namespace engine
