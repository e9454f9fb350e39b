#pragma once
// A tap on an ingredient button, from the button to the screen: the order judges it, then
// the ticket follows what it did (the next row ticked, the list cleared by a mistake, the
// sides' rows), whoever follows the order tap by tap is told, and a wrong tap's button
// shakes.

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

namespace game {

class ItemManager;
class UIManager;
class SideInstructions;
class MistakeHint;

class IngredientTaps final : public engine::ComponentOf<IngredientTaps> {
  public:
    // What one tap did to the order.
    struct Outcome {
        bool placed = false;   // the next part of the main item went on
        bool cleared = false;  // a main-item part came off: the list starts again
        bool mistake = false;  // a wrong tap that counted
    };
    using Follower = std::function<void(const Outcome&)>;

    engine::Ref<ItemManager> items;
    engine::Ref<UIManager> ui;
    engine::Ref<SideInstructions> sides;
    engine::Ref<MistakeHint> hint;

    // Told of every tap as soon as the order has judged it, before the ticket shows it.
    void Follow(Follower follower) { followers_.push_back(std::move(follower)); }
    // The handler of every ingredient button: `tapped` is the button pressed.
    void OnTap(engine::Button& tapped);

    void RemapReferences(const engine::Remapper& remap) override;

  private:
    std::vector<Follower> followers_;
};

}  // namespace game
