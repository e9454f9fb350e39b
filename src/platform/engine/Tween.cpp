#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"

namespace engine {

namespace {
constexpr double kSlack = 1e-6;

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
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutSine: return -(std::cos(3.14159265f * t) - 1) / 2;
    }
    return t;
}

// ---- Tween ------------------------------------------------------------------

bool Tween::Advance(double dt) {
    elapsed_ += dt;
    if (elapsed_ + kSlack < delay_) return false;
    double t = std::max(0.0, elapsed_ - delay_);
    double d = Duration();
    if (d <= 0) {
        Goto(0);
        return true;
    }
    if (loops_ > 0 && t + kSlack >= d * loops_) {
        bool backwards = loopType_ == LoopType::Yoyo && loops_ % 2 == 0;
        if (loopType_ == LoopType::Restart && loopIndex_ != loops_ - 1) {
            Goto(static_cast<float>(d));
            Rewind();
        }
        Goto(backwards ? 0.0f : static_cast<float>(d));
        return true;
    }
    long index = static_cast<long>(std::floor((t + kSlack) / d));
    double within = std::max(0.0, t - static_cast<double>(index) * d);
    while (loopIndex_ < index) {
        // Finish the loop we were in before starting the next.
        bool wasBackwards = loopType_ == LoopType::Yoyo && loopIndex_ % 2 == 1;
        Goto(wasBackwards ? 0.0f : static_cast<float>(d));
        if (loopType_ == LoopType::Restart) Rewind();
        ++loopIndex_;
    }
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

void Tweener::Capture() {
    Node& n = *node_;
    switch (property_) {
        case Property::Scale: fromVector_ = n.LocalScale(); break;
        case Property::Move:
        case Property::MoveX:
        case Property::MoveY: fromVector_ = n.Position(); break;
        case Property::LocalMove: fromVector_ = n.LocalPosition(); break;
        case Property::Rotate: fromVector_ = n.LocalEulerAngles(); break;
        case Property::Color:
        case Property::Fade: fromColor_ = image_->color; break;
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
    float k = EaseValue(ease_, duration_ > 0 ? t / duration_ : 1.0f);
    Node& n = *node_;
    switch (property_) {
        case Property::Scale: n.SetLocalScale(Vec3::Lerp(fromVector_, toVector, k)); break;
        case Property::Move: n.SetPosition(Vec3::Lerp(fromVector_, toVector, k)); break;
        case Property::MoveX: {
            Vec3 p = n.Position();
            p.x = fromVector_.x + (toVector.x - fromVector_.x) * k;
            n.SetPosition(p);
            break;
        }
        case Property::MoveY: {
            Vec3 p = n.Position();
            p.y = fromVector_.y + (toVector.y - fromVector_.y) * k;
            n.SetPosition(p);
            break;
        }
        case Property::LocalMove: n.SetLocalPosition(Vec3::Lerp(fromVector_, toVector, k)); break;
        case Property::Rotate: {
            Vec3 delta = toVector - fromVector_;
            if (rotateMode == RotateMode::Fast)
                delta = {WrapDegrees(delta.x), WrapDegrees(delta.y), WrapDegrees(delta.z)};
            n.SetLocalEulerAngles(fromVector_ + delta * k);
            break;
        }
        case Property::Color: image_->color = engine::Color::Lerp(fromColor_, toColor, k); break;
        case Property::Fade: {
            engine::Color c = image_->color;
            c.a = fromColor_.a + (toColor.a - fromColor_.a) * k;
            image_->color = c;
            break;
        }
    }
}

// ---- Sequence ------------------------------------------------------------------

void Sequence::Add(float at, Tween& tween) {
    std::unique_ptr<Tween> owned = Tweens().Adopt(tween);
    if (!owned) return;
    owned->owned_ = true;
    Item item{at, std::move(owned), {}};
    // Keep items ordered by start so later tweens of the same property win.
    auto pos = std::upper_bound(items_.begin(), items_.end(), at,
                                [](float a, const Item& i) { return a < i.at; });
    float end = at + static_cast<float>(item.tween->delay_) + item.tween->Duration() *
                                                                    static_cast<float>(std::max(1, item.tween->loops_));
    items_.insert(pos, std::move(item));
    duration_ = std::max(duration_, end);
}

Sequence& Sequence::Append(Tween& tween) {
    lastStart_ = duration_;
    Add(duration_, tween);
    return *this;
}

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
    Item item{duration_, nullptr, std::move(callback)};
    items_.push_back(std::move(item));
    return *this;
}

bool Sequence::TargetAlive() const {
    for (const Item& item : items_)
        if (item.tween && !item.tween->TargetAlive()) return false;
    return true;
}

void Sequence::Goto(float t) {
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (t + kSlack < item.at) continue;
        if (!item.tween) {
            if (!item.finished) {
                item.finished = true;
                auto callback = item.callback;
                if (callback) callback();
                if (!TargetAlive()) return;
            }
            continue;
        }
        if (item.finished) continue;
        item.started = true;
        Tween& tw = *item.tween;
        double local = t - item.at;
        double before = tw.elapsed_;
        bool done = tw.Advance(local - before);
        if (done) {
            item.finished = true;
            if (tw.onComplete_) {
                auto callback = tw.onComplete_;
                callback();
                if (!TargetAlive()) return;
            }
        }
    }
}

void Sequence::Rewind() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->tween && it->started) {
            it->tween->Rewind();
            it->tween->elapsed_ = 0;
            it->tween->loopIndex_ = 0;
        }
        it->started = false;
        it->finished = false;
    }
}

// ---- manager ------------------------------------------------------------------

TweenManager& Tweens() { return Engine::Current().Tweens(); }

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

Sequence& TweenManager::NewSequence() { return Add(std::make_unique<Sequence>()); }

Sequence& TweenManager::Pulse(Node& node, std::initializer_list<float> scales, float step) {
    Sequence& s = NewSequence();
    for (float k : scales) s.Append(Scale(node, {k, k, k}, step));
    return s;
}

std::unique_ptr<Tween> TweenManager::Adopt(Tween& tween) {
    for (auto it = active_.rbegin(); it != active_.rend(); ++it)
        if (it->get() == &tween) {
            std::unique_ptr<Tween> owned = std::move(*it);
            // Leave a null slot; it is swept after the current update.
            return owned;
        }
    return nullptr;
}

void TweenManager::Update(double dt) {
    size_t count = active_.size();
    bool sweep = false;
    for (size_t i = 0; i < count; ++i) {
        Tween* t = active_[i].get();
        if (!t || t->killed_ || t->completed_) {
            sweep = true;
            continue;
        }
        if (!t->TargetAlive()) {
            t->killed_ = true;
            sweep = true;
            continue;
        }
        if (t->Advance(dt)) {
            t->completed_ = true;
            sweep = true;
            if (t->onComplete_ && t->TargetAlive()) {
                auto callback = std::move(t->onComplete_);
                callback();
            }
        }
    }
    if (sweep || active_.size() != count)
        active_.erase(std::remove_if(active_.begin(), active_.end(),
                                     [](const std::unique_ptr<Tween>& t) {
                                         return !t || t->killed_ || t->completed_;
                                     }),
                      active_.end());
}

void TweenManager::KillAll() { active_.clear(); }

void TweenManager::KillTweensOf(const Node& node) {
    for (auto& t : active_) {
        auto* tw = dynamic_cast<Tweener*>(t.get());
        if (tw && tw->IsBoundTo(node)) tw->Kill();
    }
}

size_t TweenManager::ActiveCount() const {
    return static_cast<size_t>(std::count_if(active_.begin(), active_.end(), [](const std::unique_ptr<Tween>& t) {
        return t && t->IsActive();
    }));
}

}  // namespace engine
