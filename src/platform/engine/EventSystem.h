#pragma once
// Pointer input for the user interface: a press goes to the topmost node under the
// finger that catches the pointer; the nearest button above it becomes the selected
// button, and a release over the same button clicks it, once. A press that moves further
// than a few units becomes a drag of the scroll view under the press instead. Once a
// click has asked for another scene, the rest of the frame's input is dropped, and so is
// the second press of a double click that reaches the new scene in a later frame: a
// pointer press close in time and place to the click that asked for the scene now shown
// was aimed at the old screen.

#include <functional>
#include <vector>

#include "platform/engine/Core.h"
#include "platform/engine/Node.h"
#include "platform/engine/Object.h"
#include "platform/engine/Widgets.h"

namespace engine {

class Engine;
class Node;
class Button;
class ScrollRect;
class Canvas;

// Visits every active node in drawing order (roots by canvas sorting order, then
// parents before children, siblings in order) with the canvas that holds it, and the
// part of the canvas its drawing is cut to by the masks above it (RectMask; canvas
// units), null when none is.
void ForEachDrawnNode(const Engine& engine,
                      const std::function<void(Node&, const Canvas*, const Rect* clip)>& visit);
void ForEachDrawnNode(const Engine& engine, const std::function<void(Node&, const Canvas*)>& visit);
// The node's rectangle on the screen canvas, in canvas units; false when it has none.
bool CanvasRectOf(const Node& node, const Canvas* canvas, Rect& out);
const Canvas* CanvasOf(const Node& node);

class EventSystem {
  public:
    float dragThreshold = 12;  // canvas units a press may wander and still click
    // A second press this soon after the press of a click (unscaled seconds, from press to
    // press as a double click is timed) and this near it (canvas units, a fingertip's slop)
    // belongs to that click's double click.
    float doubleClickSeconds = 0.5f;
    float doubleClickRadius = 60;

    void PointerDown(Vec2 canvasPoint) { queue_.push_back({Kind::Down, canvasPoint}); }
    void PointerMove(Vec2 canvasPoint) { queue_.push_back({Kind::Move, canvasPoint}); }
    void PointerUp(Vec2 canvasPoint) { queue_.push_back({Kind::Up, canvasPoint}); }
    // The system took the press away (a touch the browser cancels): it ends as a release
    // does, a drag included, but clicks nothing.
    void PointerCancel(Vec2 canvasPoint) { queue_.push_back({Kind::Cancel, canvasPoint}); }
    // A key that stands for a tap (see KeyShortcut): a press and a release at the centre
    // of the node marked for it, taken as a finger's would be. `number` counts the
    // children of a Numbered node from 1, in reading order. Nothing when no node is marked for it,
    // or while a finger is down (the key does not cut into that press).
    void KeyPress(Shortcut key, int number = 0) { queue_.push_back({Kind::Key, {}, key, number}); }
    // Where KeyPress would tap, in canvas units; false when nothing is marked for the key.
    bool KeyTarget(const Engine& engine, Shortcut key, int number, Vec2& out) const;

    void ProcessInput(Engine& engine);
    // Another scene has been built: the input of the old one is let go (Reset), and the
    // click that asked for it is remembered, so that the rest of its double click is held
    // back.
    void SceneLoaded();
    // True when a pointer press at the point at that unscaled time would be dropped as the
    // second half of a double click that changed the scene. Keys are never held.
    bool HoldsPress(Vec2 canvasPoint, double unscaledTime) const;

    Node* CurrentSelected() const { return selected_.Get(); }
    void SetSelected(Node* node) { selected_ = Ref<Node>(node); }

    // The topmost node under the point that catches the pointer.
    Node* HitTest(const Engine& engine, Vec2 canvasPoint) const;
    // The button a press at the point would go to (may be one that is not interactable);
    // none while a panel above it in the tree holds taps (TapDelay).
    Button* ButtonAt(const Engine& engine, Vec2 canvasPoint) const;

    void Reset();

  private:
    enum class Kind { Down, Move, Up, Cancel, Key };
    struct Event {
        Kind kind;
        Vec2 point;
        Shortcut key = Shortcut::Confirm;
        int number = 0;
    };
    void Down(Engine& engine, Vec2 p, bool byKey);
    void Move(Engine& engine, Vec2 p);
    void Up(Engine& engine, Vec2 p, bool clicks);

    // Where and when a pointer press that went on to click was made.
    struct PressMark {
        Vec2 point;
        double at = 0;
        bool valid = false;
    };

    std::vector<Event> queue_;
    Ref<Node> selected_;
    Ref<Button> pressed_;
    Ref<ScrollRect> dragTarget_;
    bool down_ = false;
    bool dragging_ = false;
    Vec2 pressPoint_;
    Vec2 lastPoint_;
    double pressTime_ = 0;
    bool pressByKey_ = false;
    PressMark loadingClick_;   // the pointer's click that asked for the scene on its way
    PressMark heldAfterLoad_;  // the click that asked for the scene now shown
};

}  // namespace engine
