/*
 * Runs button listeners, drags and glides scrolled content, and swings a node's scale, position
 * and turn around a rest pose. In a scroll view, the drag calls move the content and measure a
 * velocity, which the per-frame update spends once the drag has ended. In an animator, parameters
 * pick a clip every frame; the rest pose is captured when the clip changes, and later frames are
 * computed from that pose, so errors do not add up.
 */
#include "platform/engine/Widgets.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/RectTransform.h"

namespace engine {

void Button::Click() {
    // A listener may remove listeners, add some, or destroy this button: run a snapshot,
    // and stop once the button is gone.
    Ref<Button> self(this);
    // Listeners removed during the click still run this time; those added wait for the next click.
    std::vector<Listener> snapshot = listeners_;
    for (Listener& listener : snapshot) {
        // The reference is tested first: once it is empty, IsDestroyed must not be called on this
        // object.
        if (!self || IsDestroyed()) break;
        listener(*this);
    }
}

void ScrollRect::BeginDrag(const DragEvent& e) {
    dragging_ = true;
    // Drops a glide still under way, so it is not blended into the new drag's speed.
    velocity = {};
    if (onBeginDrag) onBeginDrag(e);
}

void ScrollRect::Drag(const DragEvent& e) {
    if (Node* c = content.Get()) {
        Vec2 d{horizontal ? e.delta.x : 0, vertical ? e.delta.y : 0};
        Vec3 p = c->LocalPosition();
        c->SetLocalPosition({p.x + d.x, p.y + d.y, p.z});
        float dt = DeltaTime();
        // A frame without elapsed time gives no speed and would divide by zero. From rest, 10
        // units in 0.02 s measure 500 per second, and 400 is stored.
        if (dt > 0) {
            Vec2 v{d.x / dt, d.y / dt};
            // Smooth like a finger: blend the newest speed in.
            velocity = velocity * 0.2f + v * 0.8f;
        }
    }
    if (onDrag) onDrag(e);
}

void ScrollRect::EndDrag(const DragEvent& e) {
    dragging_ = false;
    if (!inertia) velocity = {};
    if (onEndDrag) onEndDrag(e);
}

void ScrollRect::Update() {
    if (dragging_ || !inertia) return;
    Node* c = content.Get();
    if (!c || (velocity.x == 0 && velocity.y == 0)) return;
    float dt = DeltaTime();
    Vec3 p = c->LocalPosition();
    c->SetLocalPosition(
        {p.x + (horizontal ? velocity.x * dt : 0), p.y + (vertical ? velocity.y * dt : 0), p.z});
    // The power makes braking independent of frame rate: at 0.135, two half-second frames keep the
    // same 13.5% as one full second.
    float keep = std::pow(decelerationRate, dt);
    velocity = velocity * keep;
    if (std::abs(velocity.x) < 1 && std::abs(velocity.y) < 1) velocity = {};
}

void Animator::AddState(std::string parameter, int value, AnimationClip clip) {
    states_.push_back({std::move(parameter), value, std::move(clip)});
}

int Animator::CurrentClip() const {
    // An unset parameter reads as 0, so a rule for value 0 matches from the start.
    for (size_t i = 0; i < states_.size(); ++i)
        if (GetInteger(states_[i].parameter) == states_[i].value) return static_cast<int>(i);
    return kIdle;
}

void Animator::OnEnable() {
    Node& n = node();
    restScale_ = n.LocalScale();
    restPosition_ = n.LocalPosition();
    restEuler_ = n.LocalEulerAngles();
    if (Image* img = n.GetComponent<Image>()) restSprite_ = img->sprite.resourcePath;
    hasRest_ = true;
    playing_ = kNone;
}

// Puts back what the clip moved, so a switched-off animator leaves the node at rest.
void Animator::OnDisable() {
    if (!hasRest_ || playing_ == kNone) return;
    const AnimationClip& clip = ClipAt(playing_);
    Node& n = node();
    if (clip.scaleAmplitude != 0) n.SetLocalScale(restScale_);
    if (clip.offsetAmplitude.x != 0 || clip.offsetAmplitude.y != 0)
        n.SetLocalPosition(restPosition_);
    if (clip.turnAmplitude != 0) n.SetLocalEulerAngles(restEuler_);
    playing_ = kNone;
}

void Animator::Update() {
    int current = CurrentClip();
    Node& n = node();
    if (current != playing_) {
        // Return to rest before capturing again, or a pose caught in mid-swing would become the
        // new rest.
        if (playing_ != kNone) OnDisable();
        hasRest_ = true;
        restScale_ = n.LocalScale();
        restPosition_ = n.LocalPosition();
        restEuler_ = n.LocalEulerAngles();
        playing_ = current;
        clipTime_ = 0;
        const AnimationClip& started = ClipAt(current);
        if (!started.sprite.empty())
            if (Image* img = n.GetComponent<Image>()) img->sprite = LoadSprite(started.sprite);
    }
    const AnimationClip* clip = &ClipAt(current);
    clipTime_ += DeltaTime();
    float period = clip->period > 0 ? clip->period : 1;
    // A finite clip stops at a whole number of loops, where the sine is about zero: offset and
    // turn end at rest.
    if (clip->loops >= 0 && clipTime_ >= period * static_cast<float>(clip->loops)) {
        clipTime_ = period * static_cast<float>(clip->loops);
    }
    float wave = std::sin(clipTime_ / period * 2 * 3.14159265f);  // -1..1
    if (clip->scaleAmplitude != 0) {
        // With amplitude 0.1 the factor starts at 1.05, peaks at 1.1 and falls to 1.
        float k = 1 + clip->scaleAmplitude * (0.5f + 0.5f * wave);
        n.SetLocalScale(restScale_ * k);
    }
    if (clip->offsetAmplitude.x != 0 || clip->offsetAmplitude.y != 0) {
        // The absolute value gives two hops per loop while x sways once.
        float up = std::abs(wave);
        n.SetLocalPosition({restPosition_.x + clip->offsetAmplitude.x * wave,
                            restPosition_.y + clip->offsetAmplitude.y * up, restPosition_.z});
    }
    if (clip->turnAmplitude != 0) {
        n.SetLocalEulerAngles(
            {restEuler_.x, restEuler_.y, restEuler_.z + clip->turnAmplitude * wave});
    }
}

}  // namespace engine
