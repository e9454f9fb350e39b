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
    for (auto* ref : {&nodes.main, &nodes.sides, &nodes.customer, &nodes.particle}) remap(*ref);
    for (Squeezed& e : squeezed_) remap(e.node);
}

void ItemManager::Start() {
    Node& main = *nodes.main;
    if (main.ChildCount() > 0) firstObjectScale = main.Child(0)->LocalScale();
    // Every part and side item rests at the scale the scene gave it.
    for (Node* holder : {&main, nodes.sides.Get()})
        for (int i = 0; i < holder->ChildCount(); ++i) {
            Node& part = *holder->Child(i);
            squeezed_.push_back({&part, part.LocalScale(), nullptr});
        }
    HideWAllItems();
}

void ItemManager::HideWAllItems() {
    for (int i = 0; i < nodes.main->ChildCount(); ++i) nodes.main->Child(i)->SetActive(false);
}

void ItemManager::HideButtons() {
    ui->ShowButtons(static_cast<int>(order.Parts().size()));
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
    if (const Node* button = engine::World().Events().CurrentSelected()) ShowItem(button->name);
}

void ItemManager::ShowItem(const std::string& buttonName) {
    if (GameManager::Instance->isLevelComplete) return;
    const Order::Outcome outcome = order.Accept(buttonName);
    switch (outcome.answer) {
        case Order::Answer::Ignored:
            return;
        case Order::Answer::Mistake:
            ShowMistake();
            return;
        case Order::Answer::SidePlaced: {
            ui->SubMenuDone(outcome.side);
            Node& shown = *nodes.sides->Child(outcome.index);
            shown.SetActive(true);
            Squeeze(shown);
            Sounds::Play(Sounds::kSidePlaced);
            core::Log::Info("ItemManager -> totalSubMenuPicked " +
                            std::to_string(order.SidesAdded()));
            if (order.Complete()) LevelCompleteAnimation();
            return;
        }
        case Order::Answer::Placed:
            break;
    }
    Node& main = *nodes.main;
    main.Child(0)->SetLocalScale(firstObjectScale);
    Node& part = *main.Child(outcome.index);
    part.SetActive(true);
    ui->MoveBurgerParts();
    Squeeze(part);
    Sounds::Play(Sounds::kIngredientPlaced);
    if (order.MainDone()) ui->MainItemDone();
    if (order.Complete()) LevelCompleteAnimation();
}

void ItemManager::Mistake() {
    if (order.Mistake()) ShowMistake();
}

void ItemManager::ShowMistake() {
    // Through the haptics service, which keeps to the player's vibration switch.
    services::Vibration::Vibrate();
    Sounds::Play(Sounds::kMistake);
    frown_.Start(*this, Frown());
    ui->Shake();
    if (order.Parts().empty()) {
        ui->StartCoroutine(ui->MistakeAnimation());
        return;
    }
    // The order started the main item again: so does its picture.
    HideWAllItems();
    ui->ResetBurgerImages();
}

Routine ItemManager::Frown() {
    engine::Animator* face =
        nodes.customer ? nodes.customer->GetComponent<engine::Animator>() : nullptr;
    if (!face) co_return;
    face->SetInteger("Mistake", 1);
    co_await Wait(0.9f);
    face->SetInteger("Mistake", 0);
}

void ItemManager::LevelCompleteAnimation() {
    core::Log::Info("ItemManager -> totalSubMenuPicked " + std::to_string(order.SidesAdded()));
    if (engine::Animator* reaction = nodes.customer->GetComponent<engine::Animator>())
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
    nodes.particle->SetActive(true);
    co_await Wait(1.5f);
    engine::Ref<ItemManager> self(this);
    engine::Tweens().MoveX(node(), OutOfSightX(), 3.0f).OnComplete([self] {
        if (self) self->slidOut_ = true;
    });
    co_await Wait(1.0f);
    ui->LevelComplete(order);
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
    if (GameManager::Instance && GameManager::Instance->isLevelComplete) return {};
    return order.Accepted();
}

}  // namespace game
