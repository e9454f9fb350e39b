#pragma once
// Checks every ingredient tap against the customer's order and builds the order:
// main-item parts in their fixed order, side items in any order. Wrong taps are
// mistakes; the tap that completes the order ends the level as won.

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"

namespace engine {
class Sequence;
}

namespace game {

class UIManager;

class ItemManager final : public engine::ComponentOf<ItemManager> {
  public:
    engine::Ref<UIManager> ui;
    engine::Ref<engine::Node> Item;  // child 0: the main item, child 1: the side container
    engine::Ref<engine::Node> mainItem;
    engine::Ref<engine::Node> currentObject;
    engine::Ref<engine::Node> selectedButton;
    engine::Ref<engine::Node> customer;
    engine::Ref<engine::Node> particle;

    int currentObjectIndex = 0;
    int totalSubMenuPicked = 0;
    float scaleFactor = 1.3f;
    bool burgerDone = false;
    bool drinkYellowSelected = false, friesSelected = false, donutPinkSelected = false,
         donutDarkSelected = false;
    bool drinkYellowFound = false, friesFound = false, donutPinkFound = false,
         donutDarkFound = false;
    engine::Vec3 firstObjectScale;

    void HideWAllItems();
    void HideButtons();
    void ShowItem();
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
    struct SideItem {
        const char* name;
        int child;          // place in the side container
        bool nameContains;  // the button's name need only contain the side item's
        bool ItemManager::*found;
        bool ItemManager::*added;
    };
    static const SideItem kSideItems[4];
    static const SideItem* SideItemFor(const std::string& buttonName);

    void Squeeze(engine::Node& node);
    struct Squeezed {
        engine::Ref<engine::Node> node;
        engine::Vec3 resting;
        engine::Ref<engine::Sequence> squeeze;  // the one running, if any
    };
    std::vector<Squeezed> squeezed_;
    // The customer frowns for a moment; a newer mistake keeps the frown on.
    engine::Routine Frown();
    int frowns_ = 0;
    void CompletionCheck();
    // Where the finished order's slide ends: out of sight at the screen's shape.
    float OutOfSightX() const;
    bool slidOut_ = false;
    engine::Node& SideContainer() const;
};

}  // namespace game
