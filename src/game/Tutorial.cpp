#include "game/Tutorial.h"

#include "game/GameManager.h"
#include "game/UIManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Widgets.h"
#include "progress/PlayerPrefs.h"

namespace game {

using engine::Button;
using engine::Image;
using engine::Node;

namespace {
constexpr engine::Color kWhite = engine::Color::White();

Image& ImageOf(Node& node) {
    return *node.GetComponent<Image>();
}
Button& ButtonOf(Node& node) {
    return *node.GetComponent<Button>();
}
}  // namespace

void Tutorial::RemapReferences(const engine::Remapper& remap) {
    remap(ui);
    remap(tutorialButtons);
    remap(tutorialButtonsRealSequence);
    remap(tutorialMenu);
    for (auto* ref : {&menuPanel, &selectionPanel, &darkPanel, &restartButton, &timer, &coinPanel})
        remap(*ref);
}

void Tutorial::Awake() {
    tutorialDone = progress::PlayerPrefs::GetInt(TUTORIAL, 0);
}

void Tutorial::Start() {
    core::Log::Info("Tutorial......." + std::to_string(tutorialDone));
}

void Tutorial::HideFinger(int step) {
    Node& entry = *tutorialButtons[static_cast<size_t>(step)];
    entry.Child(entry.ChildCount() - 1)->SetActive(false);
}

void Tutorial::StopStepElement(int step) {
    Node& element = *tutorialMenu[static_cast<size_t>(step)];
    element.SetLocalScale(engine::Vec3::One());
    element.GetComponent<engine::Animator>()->SetEnabled(false);
}

// The fade that lit the previous step's button may still be running; whatever colours
// the button gets next must not be repainted by it.
void Tutorial::StopFades(Node& button) {
    engine::Tweens().KillTweensOf(button);
    engine::Tweens().KillTweensOf(*button.Child(0));
}

void Tutorial::LockEveryButton() {
    for (int i = 0; i < selectionPanel->ChildCount(); ++i) {
        Node& button = *selectionPanel->Child(i);
        StopFades(button);
        ImageOf(button).color = colorMenuPanel;
        ImageOf(*button.Child(0)).color = buttonColor;
        ButtonOf(button).interactable = false;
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

    for (int i = 0; i < selectionPanel->ChildCount(); ++i)
        ButtonOf(*selectionPanel->Child(i)).SetEnabled(true);

    ButtonOf(*restartButton->Child(0)).interactable = false;
    restartButton->SetActive(false);
    coinPanel->SetActive(false);
    timer->Child(1)->SetActive(true);

    for (int i = 0; i < Steps(); ++i) {
        HideFinger(i);
        StopStepElement(i);
    }

    ImageOf(*menuPanel->Child(0)->Child(0)).color = kWhite;
    ImageOf(*selectionPanel).color = colorMenuPanel;
    LockEveryButton();

    Node& first = *tutorialButtonsRealSequence[0];
    ImageOf(first).color = buttonColorAlways;
    ImageOf(*first.Child(0)).color = buttonColorAlways;
    ButtonOf(first).interactable = true;

    Node& finger = *tutorialButtons[0];
    finger.Child(finger.ChildCount() - 1)->SetActive(true);
    tutorialMenu[0]->SetLocalScale(engine::Vec3::One());
    tutorialMenu[0]->GetComponent<engine::Animator>()->SetEnabled(true);
}

void Tutorial::ShowFinger() {
    int s = nextButtonIndex;
    if (s < Steps()) {
        for (int j = 0; j < s; ++j) {
            HideFinger(j);
            StopStepElement(j);
        }
        LockEveryButton();

        Node& next = *tutorialButtonsRealSequence[static_cast<size_t>(s)];
        engine::Tweens().Color(ImageOf(next), buttonColorAlways, 1.0f);
        engine::Tweens().Color(ImageOf(*next.Child(0)), buttonColorAlways, 1.0f);
        ButtonOf(next).interactable = true;

        Node& finger = *tutorialButtons[static_cast<size_t>(s)];
        finger.Child(finger.ChildCount() - 1)->SetActive(true);
        tutorialMenu[static_cast<size_t>(s)]->GetComponent<engine::Animator>()->SetEnabled(true);
        nextButtonIndex = s + 1;
        return;
    }

    tutorialDone = 1;
    progress::PlayerPrefs::SetInt(TUTORIAL, 1);

    for (int i = 0; i < selectionPanel->ChildCount(); ++i) {
        Node& button = *selectionPanel->Child(i);
        StopFades(button);
        ImageOf(button).color = buttonColorAlways;
        ImageOf(*button.Child(0)).color = kWhite;
        ButtonOf(button).interactable = true;
    }
    for (int i = 0; i < Steps(); ++i) {
        HideFinger(i);
        StopStepElement(i);
    }
    engine::Tweens().Color(ImageOf(*darkPanel), darkPanelStartColor, 2.0f);
    ImageOf(*menuPanel->Child(0)).color = menuPanelColorNew;
    ImageOf(*selectionPanel).color = menuPanelColorAlways;

    restartButton->SetActive(true);
    coinPanel->SetActive(true);
    timer->Child(1)->SetActive(false);
    // The last guided tap may have won the order as well: its coins are paid only when
    // the celebration ends, so the way out stays locked until then.
    ButtonOf(*restartButton->Child(0)).interactable = !GameManager::Instance->isLevelComplete;

    if (!over) {
        ui->TimerStart();
        engine::Tweens().Pulse(*timer, {0.8f, 1.0f, 0.8f, 1.0f}, 0.3f);
        over = true;
    }
}

void Tutorial::ClearDim() {
    if (!darkPanel || !darkPanel->ActiveSelf()) return;
    engine::Tweens().KillTweensOf(*darkPanel);
    engine::Tweens().Color(ImageOf(*darkPanel), darkPanelStartColor, 0.2f);
}

}  // namespace game
