#pragma once
// The screen controller every scene carries: scene start, the level timer, the
// order picture and instruction list, mistake feedback, the completion screen,
// navigation between scenes and the coin labels.

#include <string>
#include <vector>

#include "game/LevelClock.h"
#include "game/LevelPanels.h"
#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"
#include "progress/CoinLabels.h"

namespace game {

class Order;

class UIManager final : public engine::ComponentOf<UIManager>, public progress::CoinLabels {
  public:
    // Once the order is won the coins are on their way: the restart and cancel buttons
    // take no more taps, which would throw the reward away during the celebration.
    void LockWayOut();

    // A level screen's panels, as their builders made them.
    TopBar top;
    OrderTicket ticket;
    IngredientPanel ingredients;
    WayOut wayOut;
    ResultCard complete;
    engine::Ref<engine::Node> cancelButton;

    // The level clock's picture and what it opens when time is up.
    engine::Ref<engine::Image> timerImage;
    engine::Ref<engine::Node> timer;
    engine::Ref<engine::Node> levelFailedPanel;

    engine::Ref<engine::Text> coinMainMenuShop;
    engine::Ref<engine::Node> menuImages;
    engine::Ref<engine::Node> startPanel;
    engine::Ref<engine::Node> shopPanel, shopPanelNew, getMorePanel, shopButton;
    // The customer: its animator's "Play" is 1 for a won order (set by the order
    // controller) and 2 for a lost one.
    engine::Ref<engine::Node> customer;
    // On the completion card: the stars that rate the order (children, in order) and
    // the wallet's total with the reward in it.
    engine::Ref<engine::Node> levelCompleteStars;
    engine::Ref<engine::Text> coinAmountLevelComplete;
    // The card's line under its title, which says what the stars say: entry i is the
    // line for i + 1 stars.
    engine::Ref<engine::Text> levelCompleteMessage;
    std::vector<std::string> ratingMessages;

    int instructionIndex = 0;
    engine::Color32 colorTimerBeforeMidle;
    engine::Color32 colorTimerAtMiddle;
    engine::Color32 colorTimerAtEnd;
    int imageIndex = 0;
    float menuImageIndex = 12;
    int firstImage = 0;
    int currentLevel = 0;
    bool moveImage = false;
    // Both in the order picture's own coordinates (menuImages), so they follow the
    // layout whenever the screen changes.
    engine::Vec3 targetPos;
    std::vector<engine::Vec3> menuImgPos;
    // The level's time left, which the timer bar shows.
    LevelClock clock;

    // Level start and timer
    void GameStart();
    void TimerStart();
    engine::Routine StartMoving();
    void Restart();

    // Order display
    void ShowButtons(int numberOfButons);
    void MoveBurgerParts();
    void SubMenuDone(const std::string& objectName);
    void MainItemDone();
    void HideCompletedInstruction();
    void ResetInstructions();

    // Mistakes and completion
    void Shake();
    void MistakeAnim();
    engine::Routine MistakeAnimation();
    void ResetBurgerImages();
    // Pays the order's reward and opens the card with the stars it earned.
    void LevelComplete(const Order& order);

    // Navigation and start-screen panels
    void Level0();
    void Level1();
    void LevelLast();
    void LevelRestart();
    void LevelNext();
    void LevelNextStart();
    void ShowInterstialAd();
    void ShowVideoAd();
    void RewaredVideoClosed(bool isCompleted);
    void HideShopPanel();
    void ShowShopPanelNew();
    void HideShopPanelNew();
    void ShowGetMorePanel();
    void HideGetMorePanel();

    // Coin labels
    void ShowCoin() override;
    void ShowCoinLevel0() override;

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void LoadNextLevelOfRotation();
    void HideLevelControls();
    void TimerTick();
    bool timeLowSounded_ = false;  // the last seconds' ticking has started
    void ShowStars(int stars);
    void ShowCompletionCard();
    static bool RatingWindowOpen();
    bool cardWaiting_ = false;  // paid and due, waiting for the rating window to close
    static void Pulse(engine::Node& node);
};

}  // namespace game
