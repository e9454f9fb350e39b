#pragma once
// Checks every ingredient tap against the customer's order and builds the order:
// main-item parts in their fixed order, side items in any order. Wrong taps are
// mistakes; the tap that completes the order ends the level as won.

#include <string>
#include <vector>

#include "game/Order.h"
#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"

namespace engine {
class Sequence;
}

namespace game {

class UIManager;

// What the order's builder hands the controller, which sits on the order's own node (the
// order on its plate, which slides away when won): the nodes that show the order.
struct OrderNodes {
    engine::Ref<engine::Node> main;      // the main item: its parts, bottom to top
    engine::Ref<engine::Node> sides;     // the side items at their fixed places
    engine::Ref<engine::Node> customer;  // its animator's "Play" is 1 for a won order
    engine::Ref<engine::Node> particle;  // the completion effect
};

class ItemManager final : public engine::ComponentOf<ItemManager> {
  public:
    engine::Ref<UIManager> ui;
    OrderNodes nodes;
    // What the customer ordered and how far it is built; the nodes show it.
    Order order;

    float scaleFactor = 1.3f;
    engine::Vec3 firstObjectScale;

    void HideWAllItems();
    void HideButtons();
    // A tap on the currently selected ingredient button.
    void ShowItem();
    // A tap on the ingredient button of this name: the one a button's handler was handed.
    void ShowItem(const std::string& buttonName);
    void Mistake();
    void LevelCompleteAnimation();
    engine::Routine LevelCompleteUi();

    // For automation and tests: the ingredient buttons a correct tap may use now
    // (the next main-item part first, then the side items not yet added).
    std::vector<std::string> AcceptedIngredients() const;

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Squeeze(engine::Node& node);
    struct Squeezed {
        engine::Ref<engine::Node> node;
        engine::Vec3 resting;
        engine::Ref<engine::Sequence> squeeze;  // the one running, if any
    };
    std::vector<Squeezed> squeezed_;
    // The customer frowns for a moment; a newer mistake's frown takes the place of the
    // one before, so the frown stays on until 0.9 s after the last mistake.
    engine::Routine Frown();
    engine::RoutineSlot frown_;
    void ShowMistake();
    // Where the finished order's slide ends: out of sight at the screen's shape.
    float OutOfSightX() const;
    bool slidOut_ = false;
};

}  // namespace game
