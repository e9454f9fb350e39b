#pragma once
// Tweens: timed changes of a node's scale, position, rotation, or of an image's
// colour and alpha, with an ease, loops and a completion callback; and sequences
// that chain tweens, intervals and callbacks. A tween is bound to its target and
// dies with it silently: no callback ever runs for a destroyed target. A sequence
// also belongs to an owner (a node or a component, else the scene it was started in)
// and dies with it the same way, so an interval and a callback cannot outlive a screen.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Core.h"
#include "platform/engine/Node.h"
#include "platform/engine/Object.h"

namespace engine {

class Image;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, InOutSine };
// Where a tween names no ease, this one applies.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
float EaseValue(Ease ease, float t);

enum class LoopType { Restart, Yoyo };
enum class RotateMode { Fast, FastBeyond360 };  // Fast takes the shortest way round

class Tween : public Object {
  public:
    Tween& SetEase(Ease ease) {
        ease_ = ease;
        return *this;
    }
    // loops: how many times to play; -1 plays forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart) {
        loops_ = loops == 0 ? 1 : loops;
        loopType_ = type;
        return *this;
    }
    Tween& SetDelay(float seconds) {
        delay_ = seconds;
        return *this;
    }
    Tween& OnComplete(std::function<void()> callback) {
        onComplete_ = std::move(callback);
        return *this;
    }
    // Stops the tween where it is; no completion callback.
    void Kill() { killed_ = true; }
    bool IsKilled() const { return killed_; }
    bool IsActive() const { return !killed_ && !completed_; }
    virtual float Duration() const = 0;  // of one loop

  protected:
    friend class TweenManager;
    friend class Sequence;
    // Shows the state `t` seconds into one loop.
    virtual void Goto(float t) = 0;
    // Back to the values captured at the start, for a restarting loop.
    virtual void Rewind() = 0;
    virtual bool TargetAlive() const = 0;
    // Moves the clock on (back, for a sequence playing in reverse); true once the
    // tween has played out. Every loop passed on the way is finished in turn, so a
    // long frame runs a looped sequence's steps once per loop.
    bool Advance(double dt);

    Ease ease_ = kDefaultEase;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    double delay_ = 0;
    double elapsed_ = 0;
    long loopIndex_ = 0;
    bool killed_ = false;
    bool completed_ = false;
    bool owned_ = false;  // part of a sequence, driven by it
    std::function<void()> onComplete_;
};

class Tweener final : public Tween {
  public:
    enum class Property { Scale, Move, MoveX, MoveY, LocalMove, Rotate, Color, Fade };
    Tweener(Property property, Node& target, float duration);
    Tweener(Property property, Image& target, float duration);

    float Duration() const override { return duration_; }
    bool IsBoundTo(const Node& node) const { return node_.Get() == &node; }

    Vec3 toVector;
    Color toColor;
    RotateMode rotateMode = RotateMode::Fast;

  protected:
    void Goto(float t) override;
    void Rewind() override;
    bool TargetAlive() const override;

  private:
    void Capture();
    Property property_;
    Ref<Node> node_;
    Ref<Image> image_;
    float duration_;
    bool captured_ = false;
    Vec3 fromVector_;
    Color fromColor_;
};

// Plays its items on one timeline. A Yoyo loop plays the timeline back (callbacks run
// only forwards). Give a tween its loops and delay before adding it: the sequence
// measures the tween when it is added.
class Sequence final : public Tween {
  public:
    // `scene` stays alive as long as the scene the sequence belongs to.
    explicit Sequence(std::shared_ptr<const LifeToken> scene);
    explicit Sequence(Node& owner);
    explicit Sequence(Component& owner);
    // After everything appended so far.
    Sequence& Append(Tween& tween);
    // At the same time as the last appended tween.
    Sequence& Join(Tween& tween);
    Sequence& Insert(float at, Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

    float Duration() const override { return duration_; }

  protected:
    void Goto(float t) override;
    void Rewind() override;
    bool TargetAlive() const override;

  private:
    struct Item {
        float at;
        float end;                     // at + delay + all loops
        std::unique_ptr<Tween> tween;  // null for a callback
        std::function<void()> callback;
        bool started = false;
        bool finished = false;
    };
    void Add(float at, Tween& tween);
    void GoBack(float t);
    bool Stopped() const { return killed_ || !TargetAlive(); }
    bool OwnerAlive() const;
    enum class Owner { Scene, Node, Component };
    Owner ownerKind_;
    std::shared_ptr<const LifeToken> scene_;
    Ref<Node> ownerNode_;
    Ref<Component> ownerComponent_;
    std::vector<Item> items_;
    float duration_ = 0;
    float lastStart_ = 0;
    float position_ = 0;  // the time last shown, to tell playing forward from playing back
};

class TweenManager {
  public:
    TweenManager() { active_.reserve(64); }

    Tweener& Scale(Node& node, Vec3 to, float duration);
    Tweener& Move(Node& node, Vec3 worldTo, float duration);
    Tweener& MoveX(Node& node, float worldX, float duration);
    Tweener& MoveY(Node& node, float worldY, float duration);
    Tweener& LocalMove(Node& node, Vec3 to, float duration);
    Tweener& Rotate(Node& node, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
    Tweener& Color(Image& image, engine::Color to, float duration);
    Tweener& Fade(Image& image, float alpha, float duration);
    // A sequence of the active scene, dropped when the scene is unloaded.
    Sequence& NewSequence();
    // A sequence that lives as long as its owner, across scene loads if the owner is persistent.
    Sequence& NewSequence(Node& owner);
    Sequence& NewSequence(Component& owner);

    // The common pulse of the game: uniform scale through the given values, each over `step`.
    Sequence& Pulse(Node& node, std::initializer_list<float> scales, float step);

    void Update(double dt);
    void KillAll();
    // The active scene is going: its sequences, and every tween whose target or owner
    // went with it, stop at once.
    void OnSceneUnloaded();
    // Kills the tweens whose target is this node (or an image on it).
    void KillTweensOf(const Node& node);
    size_t ActiveCount() const;

    // Takes a loose tween over into a sequence.
    std::unique_ptr<Tween> Adopt(Tween& tween);

  private:
    template <class T>
    T& Add(std::unique_ptr<T> tween) {
        T& ref = *tween;
        active_.push_back(std::move(tween));
        return ref;
    }
    std::vector<std::unique_ptr<Tween>> active_;
    std::shared_ptr<LifeToken> scene_ = std::make_shared<LifeToken>();
    bool updating_ = false;  // tweens are not freed while Update walks them
    bool sweep_ = false;
};

// Short forms on the current engine.
TweenManager& Tweens();

}  // namespace engine
