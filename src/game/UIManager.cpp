#include "game/UIManager.h"

#include "game/GameManager.h"
#include "game/Tutorial.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"
#include "progress/CoinText.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"

namespace game {

using engine::Node;
using engine::Routine;
using engine::Wait;
using progress::SaveJson;
using progress::SaveLevel;

namespace {
constexpr float kTimerStep = 0.00333f;  // 301 ticks of 0.1 s empty a full timer
constexpr float kTimerTick = 0.1f;
constexpr float kPictureSpeed = 600;  // world units per second

void Show(const engine::Ref<Node>& node, bool shown) {
    if (node) node->SetActive(shown);
}
}  // namespace

void UIManager::RemapReferences(const engine::Remapper& remap) {
    remap(tutorial);
    remap(timerImage);
    remap(coinAmount);
    remap(coinMainMenuShop);
    for (auto* ref : {&restartPanel, &levelFailedPanel, &menuPanel, &levelCompletePanel, &timer,
                      &menu, &menuImages, &startPanel, &shopPanel, &shopPanelNew, &getMorePanel,
                      &shopButton, &cancelButton, &coinPanel})
        remap(*ref);
}

// ---- scene start and the level timer ---------------------------------------

void UIManager::Start() {
    GameManager::Instance->GameStart();
    currentLevel = engine::ActiveSceneIndex();
    if (currentLevel <= 0) ShowCoinLevel0();
    if (currentLevel >= 2) StartCoroutine(StartMoving());
    if (currentLevel <= 0) return;
    if (currentLevel == 1) GameStart();
    for (int i = 0; i < menuImages->ChildCount(); ++i)
        menuImgPos.push_back(menuImages->Child(i)->Position());
    ShowCoin();
}

void UIManager::GameStart() {
    startPanel->SetActive(false);
    if (tutorial->tutorialDone <= 0) {
        // The buttons keep their look but stop responding until the guide unlocks them.
        for (int i = 0; i < menuPanel->ChildCount(); ++i)
            if (auto* button = menuPanel->Child(i)->GetComponent<engine::Button>())
                button->SetEnabled(false);
        StartCoroutine(TutorialStart());
    }
    if (currentLevel == 1 && tutorial->tutorialDone >= 1) StartCoroutine(StartMoving());
}

void UIManager::TimerStart() {
    StartCoroutine(StartMoving());
}

Routine UIManager::StartMoving() {
    if (GameManager::Instance->isLevelComplete) co_return;
    co_await Wait(kTimerTick);
    while (true) {
        // A tick that was already waiting when the level was won still counts.
        timerImage->SetFillAmount(timerImage->FillAmount() - kTimerStep);
        float fill = timerImage->FillAmount();
        if (fill <= 0) {
            HideLevelControls();
            levelFailedPanel->SetActive(true);
            Pulse(*levelFailedPanel->Child(2));
            GameManager::Instance->LevelComplete();
        }
        if (fill > 0.48f && fill <= 0.66f)
            timerImage->color = colorTimerBeforeMidle;
        else if (fill > 0.3f && fill <= 0.48f)
            timerImage->color = colorTimerAtMiddle;
        else if (fill <= 0.3f)
            timerImage->color = colorTimerAtEnd;
        if (GameManager::Instance->isLevelComplete) co_return;
        co_await Wait(kTimerTick);
    }
}

Routine UIManager::TutorialStart() {
    co_await Wait(2.0f);
    tutorial->ResetFingerPosition();
}

void UIManager::Restart() {
    engine::LoadScene(0);
}

void UIManager::Update() {
    if (!moveImage) return;
    Node* element = menuImages->Child(imageIndex);
    if (!element || element->name.starts_with("1")) return;
    element->SetPosition(engine::Vec3::MoveTowards(element->Position(), targetPos,
                                                   kPictureSpeed * engine::DeltaTime()));
}

void UIManager::HideLevelControls() {
    Show(restartPanel, false);
    Show(coinPanel, false);
    Show(cancelButton, false);
    Show(menu, false);
    Show(timer, false);
    Show(menuImages, false);
}

void UIManager::Pulse(Node& node) {
    engine::Tweens().Pulse(node, {0.8f, 1.0f, 0.8f, 1.0f}, 0.3f);
}

// ---- order display --------------------------------------------------------------

void UIManager::ShowButtons(int numberOfButons) {
    for (int i = 0; i < numberOfButons && i < menuPanel->ChildCount(); ++i)
        menuPanel->Child(i)->SetActive(true);
}

void UIManager::MoveBurgerParts() {
    firstImage += 1;
    if (firstImage < 2) return;
    moveImage = true;
    engine::Vec3 p = menuImages->Child(imageIndex)->Position();
    targetPos = {p.x, p.y + menuImageIndex, p.z};
    imageIndex += 1;
}

void UIManager::SubMenuDone(const std::string& objectName) {
    for (int i = 0; i < menuImages->ChildCount(); ++i) {
        Node* element = menuImages->Child(i);
        if (element->name.find(objectName) != std::string::npos && element->ChildCount() > 0)
            element->Child(0)->SetActive(true);
    }
}

void UIManager::MainItemDone() {
    menuImages->Child(0)->Child(0)->SetActive(true);
}

void UIManager::HideCompletedInstruction() {
    Node* row = menu->Child(instructionIndex);
    if (!row) return;  // every row is already ticked
    engine::Text* label = row->Child(0)->GetComponent<engine::Text>();
    label->text += " \u2713";
    row->GetComponent<engine::Button>()->interactable = false;
    instructionIndex += 1;
}

void UIManager::ResetInstructions() {
    instructionIndex = 0;
    for (int i = 0; i < menu->ChildCount(); ++i) {
        Node* row = menu->Child(i);
        row->GetComponent<engine::Button>()->interactable = true;
        engine::Text* label = row->Child(0)->GetComponent<engine::Text>();
        size_t mark = label->text.find(" \u2713");
        if (mark != std::string::npos) label->text.erase(mark);
    }
}

// ---- mistakes and completion ------------------------------------------------------

void UIManager::Shake() {
    Node& picture = *menuImages->Parent();
    engine::Tweens().Pulse(picture, {0.9f, 1.0f}, 0.1f);
}

void UIManager::MistakeAnim() {
    StartCoroutine(MistakeAnimation());
}

Routine UIManager::MistakeAnimation() {
    Node* sign = menuImages->Child(menuImages->ChildCount() - 1);
    engine::Ref<Node> mistakeSign(sign);
    mistakeSign->SetActive(true);
    co_await Wait(0.2f);
    Shake();
    mistakeSign->SetActive(false);
    co_await Wait(0.2f);
    mistakeSign->SetActive(true);
    co_await Wait(0.2f);
    mistakeSign->SetActive(false);
}

void UIManager::ResetBurgerImages() {
    imageIndex = 0;
    menuImageIndex = 12;
    firstImage = 0;
    moveImage = false;
    for (int i = 0; i < menuImages->ChildCount() && i < static_cast<int>(menuImgPos.size()); ++i)
        menuImages->Child(i)->SetPosition(menuImgPos[static_cast<size_t>(i)]);
    StartCoroutine(MistakeAnimation());
}

void UIManager::LevelComplete() {
    if (currentLevel >= 2) SaveLevel::Instance->CoinIncrease(15);
    if (currentLevel == 1) SaveLevel::Instance->CoinIncrease(7.5f);
    ShowCoin();
    Show(restartPanel, false);
    Show(timer, false);
    Show(menu, false);
    Show(menuImages, false);
    Show(coinPanel, false);
    Show(cancelButton, false);
    levelCompletePanel->SetActive(true);
    Pulse(*levelCompletePanel->Child(0));
}

// ---- navigation --------------------------------------------------------------------

void UIManager::Level0() {
    engine::LoadScene(0);
}
void UIManager::Level1() {
    engine::LoadScene(1);
}
void UIManager::LevelLast() {
    engine::LoadScene(8);
}
void UIManager::LevelRestart() {
    engine::LoadScene(currentLevel);
}
void UIManager::LevelNext() {
    LoadNextLevelOfRotation();
}
void UIManager::LevelNextStart() {
    LoadNextLevelOfRotation();
}

void UIManager::LoadNextLevelOfRotation() {
    SaveLevel& wallet = *SaveLevel::Instance;
    int i = wallet.NextLevel();
    engine::LoadScene(wallet.levelsToLoad[static_cast<size_t>(i)]);
}

void UIManager::HideShopPanel() {
    Show(shopPanel, false);
}

void UIManager::ShowShopPanelNew() {
    Show(shopButton, false);
    Show(shopPanelNew, true);
}

void UIManager::HideShopPanelNew() {
    Show(shopPanelNew, false);
    Show(shopButton, true);
}

void UIManager::ShowGetMorePanel() {
    Show(shopPanelNew, false);
    Show(getMorePanel, true);
}

void UIManager::HideGetMorePanel() {
    // A failed write must not be undone by reading the old file back.
    SaveJson::Instance->SaveAndReload();
    ShowCoinLevel0();
    Show(getMorePanel, false);
    Show(shopPanelNew, true);
}

// ---- coin labels --------------------------------------------------------------------

void UIManager::ShowCoin() {
    coinAmount->text = progress::CoinText(SaveLevel::Instance->coinNumber);
}

void UIManager::ShowCoinLevel0() {
    coinMainMenuShop->text = progress::CoinText(SaveLevel::Instance->coinNumber);
}

}  // namespace game
