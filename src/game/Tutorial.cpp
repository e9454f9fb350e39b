#include "game/Tutorial.h"

#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Widgets.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"

namespace game {

using engine::Image;
using engine::Node;

namespace {
constexpr engine::Color kWhite = engine::Color::White();

Image& ImageOf(Node& node) {
    return *node.GetComponent<Image>();
}
}  // namespace

void Tutorial::RemapReferences(const engine::Remapper& remap) {
    for (Step& step : steps) {
        step.button.Remap(remap);
        step.row.Remap(remap);
    }
    top.Remap(remap);
    ticket.Remap(remap);
    ingredients.Remap(remap);
    remap(darkPanel);
    wayOut.Remap(remap);
}

bool Tutorial::Finished() {
    return progress::PlayerPrefs::GetInt(progress::PrefKeys::kTutorial, 0) >= 1;
}

void Tutorial::Awake() {
    tutorialDone = progress::PlayerPrefs::GetInt(progress::PrefKeys::kTutorial, 0);
}

void Tutorial::Start() {
    core::Log::Info("Tutorial......." + std::to_string(tutorialDone));
    if (engine::ActiveSceneIndex() != 1 || tutorialDone > 0) return;
    // The buttons keep their look but stop responding until the guide unlocks them.
    for (const IngredientButton& button : ingredients.buttons) button.button->SetEnabled(false);
    // A new player's first tap must not leave for an ad before the guide has begun.
    wayOut.Lock();
    StartCoroutine(Begin());
}

engine::Routine Tutorial::Begin() {
    co_await engine::Wait(2.0f);
    wayOut.Unlock();
    ResetFingerPosition();
}

void Tutorial::Follow(const IngredientTaps::Outcome& tap) {
    if (tutorialDone > 0) return;
    if (tap.mistake) {
        ResetFingerPosition();
        return;
    }
    if (!tap.placed || Steps() == 0 || tutorialOver) return;
    ShowFinger();
    // The guided tap that ended the tutorial also served the order: the customer's joy
    // is not played under the guide's dim.
    if (GameManager::Instance->isLevelComplete) ClearDim();
}

void Tutorial::HideFinger(int step) {
    steps[static_cast<size_t>(step)].button.finger->SetActive(false);
}

void Tutorial::StopStepElement(int step) {
    InstructionRow& row = steps[static_cast<size_t>(step)].row;
    row.node->SetLocalScale(engine::Vec3::One());
    row.breathe->SetEnabled(false);
}

// The fade that lit the previous step's button may still be running; whatever colours
// the button gets next must not be repainted by it.
void Tutorial::StopFades(const IngredientButton& button) {
    engine::Tweens().KillTweensOf(button.button->node());
    engine::Tweens().KillTweensOf(button.icon->node());
}

void Tutorial::LockEveryButton() {
    for (const IngredientButton& button : ingredients.buttons) {
        StopFades(button);
        button.back->color = colorMenuPanel;
        button.icon->color = buttonColor;
        button.button->interactable = false;
    }
}

void Tutorial::ResetFingerPosition() {
    // On the other level screens this controller only supplies the stored flag; a
    // mistake there must not try to run a guide that the screen does not have.
    if (Steps() == 0) return;

    tutorialOver = false;
    nextButtonIndex = 1;

    darkPanel->SetActive(true);
    engine::Tweens().Color(ImageOf(*darkPanel), darkPanelEndColor, 1.0f);

    for (const IngredientButton& button : ingredients.buttons) button.button->SetEnabled(true);

    top.restart->interactable = false;
    top.restartPanel->SetActive(false);
    top.coinPanel->SetActive(false);
    top.tutorialHint->SetActive(true);

    for (int i = 0; i < Steps(); ++i) {
        HideFinger(i);
        StopStepElement(i);
    }

    ticket.header->color = kWhite;
    ingredients.back->color = colorMenuPanel;
    LockEveryButton();

    Step& first = steps[0];
    first.button.back->color = buttonColorAlways;
    first.button.icon->color = buttonColorAlways;
    first.button.button->interactable = true;

    first.button.finger->SetActive(true);
    first.row.node->SetLocalScale(engine::Vec3::One());
    first.row.breathe->SetEnabled(true);
}

void Tutorial::ShowFinger() {
    int s = nextButtonIndex;
    if (s < Steps()) {
        for (int j = 0; j < s; ++j) {
            HideFinger(j);
            StopStepElement(j);
        }
        LockEveryButton();

        Step& next = steps[static_cast<size_t>(s)];
        engine::Tweens().Color(*next.button.back, buttonColorAlways, 1.0f);
        engine::Tweens().Color(*next.button.icon, buttonColorAlways, 1.0f);
        next.button.button->interactable = true;

        next.button.finger->SetActive(true);
        next.row.breathe->SetEnabled(true);
        nextButtonIndex = s + 1;
        return;
    }

    tutorialDone = 1;
    progress::PlayerPrefs::SetInt(progress::PrefKeys::kTutorial, 1);

    for (const IngredientButton& button : ingredients.buttons) {
        StopFades(button);
        button.back->color = buttonColorAlways;
        button.icon->color = kWhite;
        button.button->interactable = true;
    }
    for (int i = 0; i < Steps(); ++i) {
        HideFinger(i);
        StopStepElement(i);
    }
    engine::Tweens().Color(ImageOf(*darkPanel), darkPanelStartColor, 2.0f);
    ticket.card->color = menuPanelColorNew;
    ingredients.back->color = menuPanelColorAlways;

    top.restartPanel->SetActive(true);
    top.coinPanel->SetActive(true);
    top.tutorialHint->SetActive(false);
    // The last guided tap may have won the order as well: its coins are paid only when
    // the celebration ends, so the way out stays locked until then.
    top.restart->interactable = !GameManager::Instance->isLevelComplete;

    if (!over) {
        if (onFinished) onFinished();
        engine::Tweens().Pulse(*top.timer, {0.8f, 1.0f, 0.8f, 1.0f}, 0.3f);
        over = true;
    }
}

void Tutorial::ClearDim() {
    if (!darkPanel || !darkPanel->ActiveSelf()) return;
    engine::Tweens().KillTweensOf(*darkPanel);
    engine::Tweens().Color(ImageOf(*darkPanel), darkPanelStartColor, 0.2f);
}

}  // namespace game
