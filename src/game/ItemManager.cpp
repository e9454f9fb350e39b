#include "game/ItemManager.h"

#include "game/GameManager.h"
#include "game/Tutorial.h"
#include "game/UIManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Widgets.h"

namespace game {

using engine::Node;
using engine::Routine;
using engine::Wait;

void ItemManager::RemapReferences(const engine::Remapper& remap) {
    remap(ui);
    remap(tutorial);
    for (auto* ref : {&Item, &mainItem, &currentObject, &selectedButton, &customer, &particle}) remap(*ref);
}

Node& ItemManager::SideContainer() const { return *Item->Child(1); }

void ItemManager::Start() {
    Node& main = *Item->Child(0);
    if (main.ChildCount() > 0) firstObjectScale = main.Child(0)->LocalScale();
    HideWAllItems();
}

void ItemManager::HideWAllItems() {
    mainItem = Item->Child(0);
    for (int i = 0; i < mainItem->ChildCount(); ++i) mainItem->Child(i)->SetActive(false);
}

void ItemManager::HideButtons() { ui->ShowButtons(mainItem->ChildCount()); }

void ItemManager::Squeeze(Node& node) {
    engine::Vec3 s = node.LocalScale();
    engine::Sequence& squeeze = engine::Tweens().NewSequence();
    squeeze.Append(engine::Tweens().Scale(node, s / scaleFactor, 0.3f));
    squeeze.Append(engine::Tweens().Scale(node, s, 0.3f));
}

void ItemManager::ShowItem() {
    if (GameManager::Instance->isLevelComplete) return;
    int scene = engine::ActiveSceneIndex();
    selectedButton = engine::World().Events().CurrentSelected();
    if (!selectedButton) return;
    const std::string n = selectedButton->name;

    struct Side {
        const char* name;
        int child;
        bool& found;
        bool& added;
    };
    Side* side = nullptr;
    Side drink{"drink yellow", 0, drinkYellowFound, drinkYellowSelected};
    Side fries{"fries", 1, friesFound, friesSelected};
    Side pink{"donut pink", 0, donutPinkFound, donutPinkSelected};
    Side dark{"donut dark", 1, donutDarkFound, donutDarkSelected};
    if (n == drink.name)
        side = &drink;
    else if (n == fries.name)
        side = &fries;
    else if (n == pink.name)
        side = &pink;
    else if (n.find(dark.name) != std::string::npos)
        side = &dark;

    if (side) {
        Node& container = SideContainer();
        if (container.ChildCount() == 0) {
            Mistake();
            return;
        }
        for (int i = 0; i < container.ChildCount(); ++i)
            if (container.Child(i)->name == side->name) side->found = true;
        if (!side->found) {
            Mistake();
            return;
        }
        if (side->added) return;
        ui->SubMenuDone(side->name);
        Node& shown = *container.Child(side->child);
        shown.SetActive(true);
        Squeeze(shown);
        side->added = true;
        totalSubMenuPicked += 1;
        engine::Log::Info("ItemManager -> totalSubMenuPicked " + std::to_string(totalSubMenuPicked));
        CompletionCheck();
        return;
    }

    int parts = mainItem->ChildCount();
    if (parts == 0) {
        Mistake();
        return;
    }
    if (currentObjectIndex == parts) return;
    currentObject = mainItem->Child(currentObjectIndex);
    if (currentObject->name != n) {
        Mistake();
        return;
    }
    mainItem->Child(0)->SetLocalScale(firstObjectScale);
    currentObject->SetActive(true);
    ui->MoveBurgerParts();
    Squeeze(*currentObject);
    currentObjectIndex += 1;
    if (currentObjectIndex >= parts) {
        currentObjectIndex = parts;
        burgerDone = true;
        ui->MainItemDone();
    }
    CompletionCheck();
    if (scene == 1 && !tutorial->tutorialOver && tutorial->tutorialDone <= 0) tutorial->ShowFinger();
}

void ItemManager::CompletionCheck() {
    if (currentObjectIndex >= mainItem->ChildCount() && totalSubMenuPicked >= SideContainer().ChildCount())
        LevelCompleteAnimation();
}

void ItemManager::Mistake() {
    if (burgerDone) return;
    int n = node().Child(0)->ChildCount();
    engine::World().Device().Vibrate();
    ui->Shake();
    if (n <= 0) {
        ui->StartCoroutine(ui->MistakeAnimation());
        return;
    }
    HideWAllItems();
    currentObjectIndex = 0;
    currentObject = mainItem->Child(0);
    ui->ResetBurgerImages();
    burgerDone = false;
    if (tutorial->tutorialDone <= 0) tutorial->ResetFingerPosition();
}

void ItemManager::LevelCompleteAnimation() {
    engine::Log::Info("ItemManager -> totalSubMenuPicked " + std::to_string(totalSubMenuPicked));
    if (engine::Animator* reaction = customer->GetComponent<engine::Animator>()) reaction->SetInteger("Play", 1);
    GameManager::Instance->LevelComplete();
    StartCoroutine(LevelCompleteUi());
}

Routine ItemManager::LevelCompleteUi() {
    particle->SetActive(true);
    co_await Wait(1.5f);
    engine::Tweens().MoveX(node(), -10.0f, 3.0f);
    co_await Wait(1.0f);
    ui->LevelComplete();
}

std::vector<std::string> ItemManager::AcceptedIngredients() const {
    std::vector<std::string> names;
    if (!mainItem || (GameManager::Instance && GameManager::Instance->isLevelComplete)) return names;
    if (currentObjectIndex < mainItem->ChildCount()) names.push_back(mainItem->Child(currentObjectIndex)->name);
    struct SideState {
        const char* name;
        bool added;
    };
    for (SideState s : {SideState{"drink yellow", drinkYellowSelected}, SideState{"fries", friesSelected},
                        SideState{"donut pink", donutPinkSelected}, SideState{"donut dark", donutDarkSelected}}) {
        Node& container = SideContainer();
        for (int i = 0; i < container.ChildCount(); ++i)
            if (container.Child(i)->name == s.name && !s.added) names.push_back(s.name);
    }
    return names;
}

}  // namespace game
