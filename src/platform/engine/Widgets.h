#pragma once
// User-interface widgets as components: images, text labels, buttons, scroll views
// and animators. Drawing and input read them; game code sets them.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"
#include "platform/engine/Resources.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// Something drawn that can also catch the pointer.
class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;
};

class Image final : public ComponentOf<Image, Graphic> {
  public:
    Sprite sprite;
    FillMethod fillMethod = FillMethod::None;
    bool preserveAspect = false;
    // For images on world canvases without a rect: their size in world units.
    Vec2 worldSize{1, 1};
    // Above zero: the picture is drawn at this size (canvas units) again and again
    // over the rect, the pattern centred on it and cut at its edges, instead of being
    // stretched. Backdrops use it to fill any screen shape without distortion. Tiled
    // images do not fill, turn or squash.
    Vec2 tileSize;

    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

  private:
    float fillAmount_ = 1;
};

class Text final : public ComponentOf<Text, Graphic> {
  public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 56;
    // Above zero: a text that does not fit its rect (a line wider than the rect, or the
    // lines taller than it) is drawn smaller, down to this size, until it fits. Labels
    // whose text can grow (counters, titles) set it; others are drawn at fontSize.
    float minFontSize = 0;
    bool bold = false;
    TextAlignment alignment = TextAlignment::Center;
    // Rich text understands <b>, </b>, <color=#RRGGBB[AA]>, </color>, <size=N>, </size>.
    bool richText = false;
};

class Button final : public ComponentOf<Button> {
  public:
    using Listener = std::function<void(Button& clicked)>;

    bool interactable = true;
    // Shown on the target graphic while the button is not interactable (multiplied in).
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void AddListener(std::function<void()> listener) {
        listeners_.push_back([l = std::move(listener)](Button&) { l(); });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    // Runs the listeners as a click would (used by input and automation).
    void Click();

  private:
    std::vector<Listener> listeners_;
};

struct DragEvent {
    Vec2 position;  // canvas units
    Vec2 delta;     // since the previous drag event
};

class ScrollRect final : public ComponentOf<ScrollRect> {
  public:
    Ref<Node> content;
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    Vec2 velocity;

    std::function<void(const DragEvent&)> onBeginDrag;
    std::function<void(const DragEvent&)> onDrag;
    std::function<void(const DragEvent&)> onEndDrag;

    bool Dragging() const { return dragging_; }
    void StopMovement() { velocity = {}; }

    void BeginDrag(const DragEvent& e);
    void Drag(const DragEvent& e);
    void EndDrag(const DragEvent& e);
    void RemapReferences(const Remapper& remap) override { remap(content); }

  protected:
    void Update() override;

  private:
    bool dragging_ = false;
};

// Cuts what is drawn under the node (its children and everything below them) to the
// node's rectangle, and keeps the pointer off what lies outside it there: a scroll view's
// viewport shows only the part of its content within it, and a cell dragged out of it
// can be neither seen nor tapped. Masks inside masks cut to the part they share. The
// node's own picture is not cut (it is its rectangle).
class RectMask final : public ComponentOf<RectMask> {};

// A panel that takes no taps during its first `seconds` on the screen: a finger that
// was on its way to something under it when it opened does not land on the panel's
// buttons. The event system asks it for every press under the panel.
class TapDelay final : public ComponentOf<TapDelay> {
  public:
    float seconds = 0.3f;
    // True while the panel is too new to be tapped.
    bool Holding() const;

  protected:
    void OnEnable() override;

  private:
    double shownAt_ = 0;
};

// Marks what a key presses, as a tap at its centre would (so whatever would take that tap,
// a panel over it, a lock, takes the key's): Confirm (Enter, Space) and Back (Escape)
// the node itself; Numbered the digit's active child, counting from 1 in the order the
// player reads them (rows from the top, each from the left).
// Of the nodes marked for a key, the one drawn last (on top) gets it.
enum class Shortcut { Confirm, Back, Numbered };

class KeyShortcut final : public ComponentOf<KeyShortcut> {
  public:
    Shortcut key = Shortcut::Confirm;
};

// A small state player: a parameter value selects a clip, a clip animates the node's
// scale, offset and turn in a loop and may swap the image sprite while it plays.
struct AnimationClip {
    float period = 0.6f;       // seconds per loop
    float scaleAmplitude = 0;  // 0.1: breathes between 1 and 1.1
    Vec2 offsetAmplitude;      // bob up and down / sideways, local units
    float turnAmplitude = 0;   // degrees about z
    std::string sprite;        // resource path shown while the clip plays; empty keeps it
    int loops = -1;            // -1: forever
};

class Animator final : public ComponentOf<Animator> {
  public:
    // Clip played while integer `parameter` equals `value` (the first matching rule wins);
    // `idle` plays otherwise.
    void AddState(std::string parameter, int value, AnimationClip clip);
    AnimationClip idle;

    void SetInteger(const std::string& parameter, int value) { parameters_[parameter] = value; }
    int GetInteger(const std::string& parameter) const {
        auto it = parameters_.find(parameter);
        return it == parameters_.end() ? 0 : it->second;
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    struct State {
        std::string parameter;
        int value;
        AnimationClip clip;
    };
    static constexpr int kNone = -2, kIdle = -1;
    int CurrentClip() const;  // index into states_, or kIdle
    const AnimationClip& ClipAt(int index) const {
        return index >= 0 ? states_[static_cast<size_t>(index)].clip : idle;
    }
    std::vector<State> states_;
    std::map<std::string, int> parameters_;
    int playing_ = kNone;
    float clipTime_ = 0;
    Vec3 restScale_ = Vec3::One();
    Vec3 restPosition_;
    Vec3 restEuler_;
    std::string restSprite_;
    bool hasRest_ = false;
};

}  // namespace engine
