#include "game/ItemManager.h"

#include <algorithm>
#include <cmath>

#include "game/GameManager.h"
#include "game/UIManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Widgets.h"
#include "services/RateGame.h"
#include "services/Sounds.h"
#include "services/Vibration.h"

namespace game {

using engine::Node;
using engine::Routine;
using engine::Wait;
using services::Sounds;

void ItemManager::RemapReferences(const engine::Remapper& remap) {
    remap(ui);
    for (auto* ref : {&Item, &mainItem, &currentObject, &selectedButton, &customer, &particle})
        remap(*ref);
    for (Squeezed& e : squeezed_) remap(e.node);
}

// The four side items, their fixed places in the side container and their flags, in
// the order their button names are tested.
const ItemManager::SideItem ItemManager::kSideItems[] = {
    {"drink yellow", 0, false, &ItemManager::drinkYellowFound, &ItemManager::drinkYellowSelected},
    {"fries", 1, false, &ItemManager::friesFound, &ItemManager::friesSelected},
    {"donut pink", 0, false, &ItemManager::donutPinkFound, &ItemManager::donutPinkSelected},
    {"donut dark", 1, true, &ItemManager::donutDarkFound, &ItemManager::donutDarkSelected},
};

const ItemManager::SideItem* ItemManager::SideItemFor(const std::string& buttonName) {
    for (const SideItem& side : kSideItems) {
        bool matches = side.nameContains ? buttonName.find(side.name) != std::string::npos
                                         : buttonName == side.name;
        if (matches) return &side;
    }
    return nullptr;
}

Node& ItemManager::SideContainer() const {
    return *Item->Child(1);
}

void ItemManager::Start() {
    Node& main = *Item->Child(0);
    if (main.ChildCount() > 0) firstObjectScale = main.Child(0)->LocalScale();
    // Every part and side item rests at the scale the scene gave it.
    for (Node* holder : {&main, &SideContainer()})
        for (int i = 0; i < holder->ChildCount(); ++i) {
            Node& part = *holder->Child(i);
            squeezed_.push_back({&part, part.LocalScale(), nullptr});
        }
    HideWAllItems();
}

void ItemManager::HideWAllItems() {
    mainItem = Item->Child(0);
    for (int i = 0; i < mainItem->ChildCount(); ++i) mainItem->Child(i)->SetActive(false);
}

void ItemManager::HideButtons() {
    ui->ShowButtons(mainItem->ChildCount());
}

void ItemManager::Squeeze(Node& node) {
    // From the part's resting scale, not the one it has now: a part placed again while
    // its last squeeze runs would otherwise come back smaller, for good.
    Squeezed* entry = nullptr;
    for (Squeezed& e : squeezed_)
        if (e.node == &node) entry = &e;
    if (!entry) entry = &squeezed_.emplace_back(Squeezed{&node, node.LocalScale(), nullptr});
    if (engine::Sequence* running = entry->squeeze.Get()) running->Kill();
    const engine::Vec3 s = entry->resting;
    node.SetLocalScale(s);
    engine::Sequence& squeeze = engine::Tweens().NewSequence();
    squeeze.Append(engine::Tweens().Scale(node, s / scaleFactor, 0.3f));
    squeeze.Append(engine::Tweens().Scale(node, s, 0.3f));
    entry->squeeze = &squeeze;
}

void ItemManager::ShowItem() {
    if (GameManager::Instance->isLevelComplete) return;
    selectedButton = engine::World().Events().CurrentSelected();
    if (!selectedButton) return;
    const std::string n = selectedButton->name;

    const SideItem* side = SideItemFor(n);
    if (side) {
        Node& container = SideContainer();
        if (container.ChildCount() == 0) {
            Mistake();
            return;
        }
        bool& found = this->*side->found;
        bool& added = this->*side->added;
        for (int i = 0; i < container.ChildCount(); ++i)
            if (container.Child(i)->name == side->name) found = true;
        if (!found) {
            Mistake();
            return;
        }
        if (added) return;
        ui->SubMenuDone(side->name);
        Node& shown = *container.Child(side->child);
        shown.SetActive(true);
        Squeeze(shown);
        Sounds::Play(Sounds::kSidePlaced);
        added = true;
        totalSubMenuPicked += 1;
        core::Log::Info("ItemManager -> totalSubMenuPicked " + std::to_string(totalSubMenuPicked));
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
    Sounds::Play(Sounds::kIngredientPlaced);
    currentObjectIndex += 1;
    if (currentObjectIndex >= parts) {
        currentObjectIndex = parts;
        burgerDone = true;
        ui->MainItemDone();
    }
    CompletionCheck();
}

void ItemManager::CompletionCheck() {
    if (currentObjectIndex >= mainItem->ChildCount() &&
        totalSubMenuPicked >= SideContainer().ChildCount())
        LevelCompleteAnimation();
}

void ItemManager::Mistake() {
    if (burgerDone) return;
    int n = node().Child(0)->ChildCount();
    // Through the haptics service, which keeps to the player's vibration switch.
    services::Vibration::Vibrate();
    Sounds::Play(Sounds::kMistake);
    ui->mistakes += 1;
    StartCoroutine(Frown());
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
}

Routine ItemManager::Frown() {
    engine::Animator* face = customer ? customer->GetComponent<engine::Animator>() : nullptr;
    if (!face) co_return;
    const int mine = ++frowns_;
    face->SetInteger("Mistake", 1);
    co_await Wait(0.9f);
    if (mine == frowns_) face->SetInteger("Mistake", 0);
}

void ItemManager::LevelCompleteAnimation() {
    core::Log::Info("ItemManager -> totalSubMenuPicked " + std::to_string(totalSubMenuPicked));
    if (engine::Animator* reaction = customer->GetComponent<engine::Animator>())
        reaction->SetInteger("Play", 1);
    GameManager::Instance->LevelComplete();
    // The last seconds' ticking has nothing more to count down.
    Sounds::Stop(Sounds::kTimeLow);
    Sounds::Play(Sounds::kOrderComplete);
    ui->LockWayOut();
    StartCoroutine(LevelCompleteUi());
    services::RateGame::Instance->RateGameIfEligible();
}

Routine ItemManager::LevelCompleteUi() {
    particle->SetActive(true);
    co_await Wait(1.5f);
    engine::Ref<ItemManager> self(this);
    engine::Tweens().MoveX(node(), OutOfSightX(), 3.0f).OnComplete([self] {
        if (self) self->slidOut_ = true;
    });
    co_await Wait(1.0f);
    ui->LevelComplete();
}

float ItemManager::OutOfSightX() const {
    // -10 clears the portrait screens; a squatter one (a landscape window) shows more of
    // the world on each side, so the order goes as far as its right edge needs to pass
    // the screen's left edge.
    constexpr float kSlideEnd = -10.0f;
    constexpr float kMargin = 0.5f;  // world units, beyond the edge
    const engine::Canvas* canvas = engine::CanvasOf(node());
    if (!canvas || canvas->screenSpace) return kSlideEnd;
    const float screenLeft = -canvas->ScreenSize().x / 2 / canvas->PixelsPerUnit();
    const float originX = node().Position().x;
    float reach = 0;  // how far the order's drawing reaches right of its origin
    auto visit = [&](auto& self, const Node& n) -> void {
        if (!n.ActiveSelf()) return;
        if (const auto* image = n.GetComponent<engine::Image>()) {
            const float halfWidth = std::abs(image->worldSize.x * n.WorldScale().x) / 2;
            reach = std::max(reach, n.Position().x + halfWidth - originX);
        }
        for (int i = 0; i < n.ChildCount(); ++i) self(self, *n.Child(i));
    };
    visit(visit, node());
    return std::min(kSlideEnd, screenLeft - reach - kMargin);
}

void ItemManager::Update() {
    // The order that slid away stays out of sight when the screen grows wider later.
    if (!slidOut_) return;
    const float x = OutOfSightX();
    if (node().Position().x > x) {
        engine::Vec3 p = node().Position();
        node().SetPosition({x, p.y, p.z});
    }
}

std::vector<std::string> ItemManager::AcceptedIngredients() const {
    std::vector<std::string> names;
    if (!mainItem || (GameManager::Instance && GameManager::Instance->isLevelComplete))
        return names;
    if (currentObjectIndex < mainItem->ChildCount())
        names.push_back(mainItem->Child(currentObjectIndex)->name);
    Node& container = SideContainer();
    for (const SideItem& side : kSideItems) {
        if (this->*side.added) continue;
        for (int i = 0; i < container.ChildCount(); ++i)
            if (container.Child(i)->name == side.name) names.push_back(side.name);
    }
    return names;
}

}  // namespace game
