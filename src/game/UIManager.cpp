#include "game/UIManager.h"

#include "game/CompletionCard.h"
#include "game/GameManager.h"
#include "game/LastSeconds.h"
#include "game/LevelRules.h"
#include "game/Order.h"
#include "game/Tutorial.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"
#include "progress/CoinText.h"
#include "progress/Purchase.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"
#include "services/MobileAdsManager.h"
#include "services/RateGame.h"
#include "services/Sounds.h"

namespace game {

using engine::Node;
using engine::Routine;
using engine::Wait;
using progress::SaveJson;
using progress::SaveLevel;
using services::Sounds;

namespace {
constexpr double kTimerTick = LevelClock::kTickSeconds;
// As the engine's waits: a tick due within this of the frame's time is due now.
constexpr double kTickSlack = 1e-6;
constexpr float kPictureSpeed = 600;  // world units per second

void Show(const engine::Ref<Node>& node, bool shown) {
    if (node) node->SetActive(shown);
}
}  // namespace

void UIManager::RemapReferences(const engine::Remapper& remap) {
    top.Remap(remap);
    ticket.Remap(remap);
    ingredients.Remap(remap);
    wayOut.Remap(remap);
    complete.Remap(remap);
    remap(timerImage);
    remap(coinMainMenuShop);
    remap(coinAmountLevelComplete);
    remap(levelCompleteMessage);
    for (auto* ref :
         {&levelFailedPanel, &timer, &menuImages, &startPanel, &shopPanel, &shopPanelNew,
          &getMorePanel, &shopButton, &cancelButton, &customer, &levelCompleteStars})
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
    // In the picture's own coordinates: a new layout (a resize, a turned phone) moves
    // the picture, and its resting places and targets move with it.
    for (int i = 0; i < menuImages->ChildCount(); ++i)
        menuImgPos.push_back(menuImages->Child(i)->LocalPosition());
    ShowCoin();
}

// A new player's first level runs its timer once the guide is over, which starts it.
void UIManager::GameStart() {
    startPanel->SetActive(false);
    if (currentLevel == 1 && Tutorial::Finished()) StartCoroutine(StartMoving());
}

void UIManager::TimerStart() {
    StartCoroutine(StartMoving());
}

Routine UIManager::StartMoving() {
    if (GameManager::Instance->isLevelComplete) co_return;
    // Ticks are due every 0.1 s of game time from now. A tick runs on the first frame
    // at or after its time and the wait for the next one counts from that time, not
    // from the frame, so the level lasts as long at any frame rate; a frame longer
    // than a tick runs every tick that fell due in it.
    double due = engine::World().Time() + kTimerTick;
    co_await Wait(static_cast<float>(kTimerTick));
    while (true) {
        while (due <= engine::World().Time() + kTickSlack) {
            // Won (or lost) while this tick waited: the level is over, the timer shows
            // nothing more.
            if (GameManager::Instance->isLevelComplete) co_return;
            TimerTick();
            if (GameManager::Instance->isLevelComplete) co_return;
            due += kTimerTick;
        }
        co_await Wait(static_cast<float>(due - engine::World().Time()));
    }
}

void UIManager::TimerTick() {
    clock.Tick();
    // The bar shows the time left; nothing reads it back.
    timerImage->SetFillAmount(clock.Left());
    if (!timeLowSounded_ && clock.InLastSeconds()) {
        // The last seconds tick away, one second of ticking for each.
        timeLowSounded_ = true;
        Sounds::Play(Sounds::kTimeLow, Sounds::kTimeLowSeconds - 1);
    }
    if (LastSeconds* last = timer ? timer->GetComponent<LastSeconds>() : nullptr) last->Tick(clock);
    if (clock.Out()) {
        Sounds::Stop(Sounds::kTimeLow);
        Sounds::Play(Sounds::kTimesUp);
        HideLevelControls();
        levelFailedPanel->SetActive(true);
        Pulse(*levelFailedPanel->Child(2));
        if (auto* face = customer ? customer->GetComponent<engine::Animator>() : nullptr)
            face->SetInteger("Play", 2);
        GameManager::Instance->LevelComplete();
    }
    switch (clock.Colour()) {
        case LevelClock::Shade::AsSet:
            break;
        case LevelClock::Shade::BeforeMiddle:
            timerImage->color = colorTimerBeforeMidle;
            break;
        case LevelClock::Shade::Middle:
            timerImage->color = colorTimerAtMiddle;
            break;
        case LevelClock::Shade::End:
            timerImage->color = colorTimerAtEnd;
            break;
    }
}

void UIManager::Restart() {
    engine::LoadScene(0);
}

void UIManager::OnDestroy() {
    // The level's last seconds do not tick on over the next screen.
    if (timeLowSounded_) Sounds::Stop(Sounds::kTimeLow);
}

void UIManager::Update() {
    if (cardWaiting_ && !RatingWindowOpen()) {
        cardWaiting_ = false;
        ShowCompletionCard();
    }
    if (!moveImage) return;
    Node* element = menuImages->Child(imageIndex);
    if (!element || element->name.starts_with("1")) return;
    element->SetLocalPosition(engine::Vec3::MoveTowards(element->LocalPosition(), targetPos,
                                                        kPictureSpeed * engine::DeltaTime()));
}

void UIManager::LockWayOut() {
    wayOut.Lock();
}

void UIManager::HideLevelControls() {
    Show(top.restartPanel, false);
    Show(top.coinPanel, false);
    Show(cancelButton, false);
    Show(ticket.list, false);
    Show(timer, false);
    Show(menuImages, false);
}

void UIManager::Pulse(Node& node) {
    engine::Tweens().Pulse(node, {0.8f, 1.0f, 0.8f, 1.0f}, 0.3f);
}

// ---- order display --------------------------------------------------------------

void UIManager::ShowButtons(int numberOfButons) {
    for (int i = 0; i < numberOfButons && i < static_cast<int>(ingredients.buttons.size()); ++i)
        ingredients.buttons[static_cast<size_t>(i)].button->node().SetActive(true);
}

void UIManager::MoveBurgerParts() {
    firstImage += 1;
    if (firstImage < 2) return;
    moveImage = true;
    engine::Vec3 p = menuImages->Child(imageIndex)->LocalPosition();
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
    if (instructionIndex < 0 || instructionIndex >= static_cast<int>(ticket.rows.size()))
        return;  // every row is already ticked
    InstructionRow& row = ticket.rows[static_cast<size_t>(instructionIndex)];
    row.label->text += " \u2713";
    row.button->interactable = false;
    instructionIndex += 1;
}

void UIManager::ResetInstructions() {
    instructionIndex = 0;
    for (InstructionRow& row : ticket.rows) {
        row.button->interactable = true;
        size_t mark = row.label->text.find(" \u2713");
        if (mark != std::string::npos) row.label->text.erase(mark);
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
        menuImages->Child(i)->SetLocalPosition(menuImgPos[static_cast<size_t>(i)]);
    StartCoroutine(MistakeAnimation());
}

void UIManager::LevelComplete(const Order& order) {
    if (const float reward = LevelRules::Reward(currentLevel); reward > 0)
        SaveLevel::Instance->CoinIncrease(reward);
    ShowCoin();
    // The coin panel goes with the play controls; the card shows the new total instead.
    if (coinAmountLevelComplete)
        coinAmountLevelComplete->text = progress::CoinText(SaveLevel::Instance->coinNumber);
    ShowStars(LevelRules::Stars(clock, order));
    Sounds::Play(Sounds::kCoinTick);
    Show(top.restartPanel, false);
    Show(timer, false);
    Show(ticket.list, false);
    Show(menuImages, false);
    Show(top.coinPanel, false);
    Show(cancelButton, false);
    // The rating window asked at the winning tap has the screen: the card opens once the
    // player has answered it, not beneath it.
    if (RatingWindowOpen()) {
        cardWaiting_ = true;
        return;
    }
    ShowCompletionCard();
}

void UIManager::ShowCompletionCard() {
    complete.panel->SetActive(true);
    Pulse(*complete.card);
    if (auto* show = GetComponent<CompletionCard>()) show->OnOpened();
}

bool UIManager::RatingWindowOpen() {
    const engine::Ref<services::RateGame>& rating = services::RateGame::Instance;
    return rating && rating->WindowOpen();
}

void UIManager::ShowStars(int stars) {
    if (!levelCompleteStars) return;
    for (int i = 0; i < levelCompleteStars->ChildCount(); ++i)
        if (auto* star = levelCompleteStars->Child(i)->GetComponent<engine::Image>())
            star->sprite = engine::LoadSprite(i < stars ? "UI/star" : "UI/star-empty");
    if (levelCompleteMessage && stars >= 1 && stars <= static_cast<int>(ratingMessages.size()))
        levelCompleteMessage->text = ratingMessages[static_cast<size_t>(stars - 1)];
}

// ---- navigation --------------------------------------------------------------------

// The interstitial is only asked for: the scene loads whether or not the facade shows one.
void UIManager::Level0() {
    ShowInterstialAd();
    engine::LoadScene(0);
}
void UIManager::Level1() {
    engine::LoadScene(1);
}
void UIManager::LevelLast() {
    engine::LoadScene(8);
}
void UIManager::LevelRestart() {
    ShowInterstialAd();
    engine::LoadScene(currentLevel);
}
void UIManager::LevelNext() {
    ShowInterstialAd();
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

void UIManager::ShowInterstialAd() {
    if (auto& ads = services::MobileAdsManager::Instance) ads->ShowInterstitial();
}

void UIManager::ShowVideoAd() {
    auto& ads = services::MobileAdsManager::Instance;
    if (!ads || !ads->IsRewardedAdAvialable()) return;
    engine::Ref<UIManager> self = this;
    ads->ShowRewardedVideo([self](bool completed) {
        if (self) self->RewaredVideoClosed(completed);
    });
}

void UIManager::RewaredVideoClosed(bool isCompleted) {
    SaveLevel& wallet = *SaveLevel::Instance;
    if (isCompleted) {
        // On a level screen the video first takes the level's fee back, then pays 30. The
        // two steps go to the save file as one write: stored one by one, a kill between
        // them left the player 15 coins poorer for the video.
        float coins = wallet.coinNumber;
        if (currentLevel >= 1) coins = coins + 30 - 45;
        coins += 30;
        const bool paid = progress::Purchase("rewarded video").CoinsAfter(coins).Make();
        ShowCoin();
        if (paid) Sounds::Play(Sounds::kCoinTick);
    }
    Show(levelFailedPanel, false);
    LoadNextLevelOfRotation();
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
    // The start screen has no level label; a video paid there must not crash on it.
    if (!top.coinAmount) return;
    top.coinAmount->text = progress::CoinText(SaveLevel::Instance->coinNumber);
}

void UIManager::ShowCoinLevel0() {
    coinMainMenuShop->text = progress::CoinText(SaveLevel::Instance->coinNumber);
}

}  // namespace game
