#include "scenes/RewardPanel.h"

#include <string>

#include "game/UIManager.h"
#include "rewards/RandomRewardPanelManager.h"
#include "scenes/SceneKit.h"
#include "services/CoinAnimation.h"

namespace scenes {

using namespace kit;
using engine::Image;
using rewards::RandomRewardPanelManager;

namespace {

// Slots are this tall and wide; the grid's pitch follows from it.
constexpr float kSlot = 240;

Node& Picture(Node& parent, const std::string& name, const std::string& sprite, Vec2 position,
              Vec2 size) {
    Node& node = ImageNode(parent, name, sprite, kCenter, position, size);
    node.GetComponent<Image>()->raycastTarget = false;
    return node;
}

engine::Text& RichLabel(Node& parent, const std::string& name, const std::string& text,
                        Vec2 position, Vec2 size, float fontSize, Color color, bool bold) {
    engine::Text& label = Label(parent, name, text, kCenter, position, size, fontSize, color, bold);
    label.richText = true;
    return label;
}

// A wide card button: an icon on the left, one line of text beside it.
engine::Button& CardButton(Node& card, const std::string& name, const std::string& icon,
                           const std::string& text, Vec2 position, Vec2 size, Color tint,
                           std::function<void()> onClick) {
    auto& button =
        ButtonNode(card, name, "UI/button", kCenter, position, size, tint, std::move(onClick));
    Picture(button.node(), "Icon", icon, {-size.x / 2 + 80, 6}, {84, 84});
    Label(button.node(), "Label", text, kCenter, {50, 6}, {size.x - 190, 90}, 54, kWhite, true);
    return button;
}

// The slot every board is copied from: the box, its lock, the lock opened, and the
// coin with the amount that show once it is open.
Node& BuildSlotTemplate(Node& panel) {
    auto& slot = ButtonNode(panel, "Slot", "RewardPanel/slot-locked", kCenter, {0, 0},
                            {kSlot, kSlot}, kWhite, nullptr);
    // The panel the box is in: a copied panel's boxes pass the copy, whose board they are.
    slot.AddListener([](engine::Button& clicked) {
        if (auto* owner = clicked.node().GetComponentInParent<RandomRewardPanelManager>())
            owner->OnClickedItemBtnClicked(&clicked);
    });
    Node& node = slot.node();
    Picture(node, "imgLocked", "UI/lock", {0, 4}, {130, 130});
    Picture(node, "imgUnlocked", "RewardPanel/lock-open", {0, 4}, {130, 130}).SetActive(false);
    Picture(node, "coinImage", services::CoinAnimation::kCoinSprite, {0, 28}, {112, 112})
        .SetActive(false);
    RichLabel(node, "lblAmount", "0", {0, -66}, {200, 70}, 64, kBrown, true)
        .node()
        .SetActive(false);
    node.SetActive(false);
    return node;
}

}  // namespace

Node& BuildRewardPanel(Node& canvas, game::UIManager& ui) {
    // On the counter below PLAY, right of the shop's button; before the panel, which
    // covers it when open.
    auto& open = ButtonNode(canvas, "OpenRewardPanel", "UI/button", kBottom,
                            {240, kCounterButtonsY}, {420, 170}, kRed, nullptr);
    Clicks(open);  // opens the panel made below
    Picture(open.node(), "Icon", "RewardPanel/key", {-130, 6}, {104, 104});
    Label(open.node(), "Label", "REWARDS", kCenter, {50, 6}, {260, 100}, 60, kWhite, true);

    // Over the whole screen: a dim that takes every tap, then the card. Slots go straight
    // under the panel, placed from its centre, so the card is centred on it too.
    Node& panel = ScreenCover(canvas, "RewardPanel");
    AddFlat(panel, kDim);
    // A finger on its way to the button when the panel opens must not spend a key.
    panel.AddComponent<engine::TapDelay>().seconds = 0.3f;
    auto& manager = panel.AddComponent<RandomRewardPanelManager>();
    engine::Ref<RandomRewardPanelManager> self(&manager);
    engine::Ref<game::UIManager> uiRef(&ui);

    // The coins fly above the board, on a layer of their own after the panel: the slots
    // are dealt at the panel's end, after anything built into it.
    Node& coinLayer = Stretched(canvas, "RewardCoins");

    Node& card = ImageNode(panel, "Card", "UI/panel", kCenter, {0, 0}, {960, 1500}, kCream);
    Node& header = Picture(card, "Header", "UI/panel-header", {0, 700}, {660, 154});
    Label(header, "Title", "REWARDS", kCenter, {0, 8}, {440, 96}, 72, kCream, true);
    auto& cross = ButtonNode(card, "crossCallBack", "UI/button-round", kCenter, {420, 690},
                             {140, 140}, kRed, [self, uiRef] {
                                 if (self) self->crossCallBack();
                                 // The wallet has grown; the screen under the panel shows it.
                                 if (uiRef) uiRef->ShowCoinLevel0();
                             });
    Picture(cross.node(), "Icon", "UI/cancel", {0, 4}, {76, 76});
    cross.node().AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Back;
    manager.crossBtn = &cross.node();

    // The panel's own coin counter; the flying coins land on its coin.
    Node& counter = ImageNode(card, "CoinCounter", "UI/coin-panel", kCenter, {0, 548}, {400, 116});
    manager.CoinImage =
        &Picture(counter, "CoinImage", services::CoinAnimation::kCoinSprite, {-138, 0}, {92, 92});
    engine::Text& count =
        RichLabel(counter, "coinCounterText", "0", {44, 0}, {250, 100}, 62, kCream, true);
    count.minFontSize = 34;
    manager.coinCounterText = &count;

    Node& reward = Rect(card, "Reward", kCenter, {0, 428}, {760, 90});
    engine::Text& caption =
        Label(reward, "Caption", "Every box pays, up to", kCenter, {-70, 0}, {500, 80}, 46, kBrown);
    caption.alignment = engine::TextAlignment::Right;
    Picture(reward, "Coin", services::CoinAnimation::kCoinSprite, {226, 0}, {72, 72});
    engine::Text& best = RichLabel(reward, "lblReward", "18", {318, 0}, {100, 84}, 60, kRed, true);
    best.alignment = engine::TextAlignment::Left;
    manager.lblReward = &best;

    // The board's tray behind the 3 x 3 slots (their centres run from 165 down to -315).
    Picture(card, "Board", "UI/panel", {0, -75}, {830, 800}).GetComponent<Image>()->color =
        engine::Color{0.86f, 0.6f, 0.36f, 1};

    // Keys: three places, each with its key; the hint below them.
    Node& keys = Rect(card, "KeyHolder", kCenter, {0, -548}, {540, 136});
    for (int i = 1; i <= RandomRewardPanelManager::puzzleGameUnlockedKeysAmount; ++i) {
        Node& place = Picture(keys, "Keyplace" + std::to_string(i), "RewardPanel/key-place",
                              {static_cast<float>(i - 2) * 170, 0}, {128, 128});
        Picture(place, "key", "RewardPanel/key", {0, 2}, {116, 116});
    }
    manager.KeyHolder = &keys;
    manager.tapToOpen = &RichLabel(card, "tapToOpen", "Tap a box to open it with a key", {0, -658},
                                   {860, 70}, 46, kBrown, false);

    manager.adWatchBtn = &CardButton(card, "watchAds", "UI/video", "3 keys for a video", {0, -572},
                                     {700, 160}, kTeal,
                                     [self] {
                                         if (self) self->watchAds();
                                     })
                              .node();
    engine::Text& noAd = RichLabel(card, "lblNoAd", "No video right now. Try again soon!",
                                   {0, -680}, {860, 60}, 40, kRed, true);
    noAd.node().SetActive(false);
    manager.lblNoAd = &noAd;

    // Every box open: a new board, dealt at once.
    Node& again = CardButton(card, "InititalizeAgain", "UI/restart", "New board", {0, -590},
                             {640, 170}, kGreen,
                             [self] {
                                 if (self) self->InititalizeAgain();
                             })
                      .node();
    again.SetActive(false);
    manager.unlockDragonBtn = &again;

    // Templates, copied by the panel: the slot, the burst on an opened slot, the coin
    // fly node (each of its coins is a copy of it, made on the coin layer).
    manager.btnItems = &BuildSlotTemplate(panel);
    Node& burst = Picture(panel, "Burst", "RewardPanel/star-blust", {0, 0}, {128, 128});
    burst.SetActive(false);
    manager.imgKeys = &burst;
    Node& fly = Rect(panel, "CoinFly", kCenter, {0, 0}, {88, 88});
    auto& coins = fly.AddComponent<services::CoinAnimation>();
    coins.parentClass = &coinLayer;
    coins.canvas = &canvas;
    coins.coins = &coinLayer;
    fly.SetActive(false);
    manager.CoinFly = &fly;

    panel.SetActive(false);

    open.AddListener([panelRef = engine::Ref<Node>(&panel)] {
        if (panelRef) panelRef->SetActive(true);
    });
    return panel;
}

}  // namespace scenes
