#include "scenes/LevelScreen.h"

#include <algorithm>

#include "game/CompletionCard.h"
#include "game/Customer.h"
#include "game/GameManager.h"
#include "game/IngredientTaps.h"
#include "game/ItemManager.h"
#include "game/LastSeconds.h"
#include "game/LevelRules.h"
#include "game/MistakeHint.h"
#include "game/SideInstructions.h"
#include "game/Tutorial.h"
#include "game/UIManager.h"
#include "game/WrongButton.h"
#include "platform/engine/EventSystem.h"
#include "progress/CoinLabel.h"
#include "progress/CoinText.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"
#include "scenes/RateWindow.h"
#include "scenes/SceneKit.h"
#include "services/CoinAnimation.h"
#include "services/RateGame.h"
#include "services/SceneMusic.h"
#include "services/Sounds.h"

namespace scenes {

using namespace kit;
using engine::Image;
using engine::Ref;
using engine::Vec3;

namespace {

// The item being built lives on the world canvas: 1 world unit is 192 canvas units.
constexpr float kPartScale = 0.8f;      // art size -> canvas units on the plate
constexpr float kPictureScale = 0.36f;  // art size -> canvas units in the order picture
constexpr float kPictureSpread = 34;    // exploded picture: canvas units between elements
constexpr float kStackStep = 0.6f;      // a part sits 60% of the one below's height higher
constexpr float kCanvasPerUnit = 192;

float WorldUnits(float canvasUnits) {
    return canvasUnits / kCanvasPerUnit;
}

// The result panels' shade: dark enough to set the card apart, light enough to see
// the customer's face above it.
constexpr Color kShade{0, 0, 0, 0.5f};

// The diner's inside, made to fill any screen: the wall reaches up to the top edge,
// the floor down to the bottom edge, and every band is as wide as the screen. The
// window, the counter that the plate stands on and the cabinet below it stay with
// the play area in the middle.
void BuildBackdrop(engine::Engine& world) {
    Node& canvas = ScreenCanvas(world, "Background", -10);
    Node& diner = ScreenCover(canvas, "Diner");
    auto band = [&diner](const std::string& name, Vec2 anchorMin, float fromTopMin, Vec2 anchorMax,
                         float fromTopMax) -> Node& {
        return Band(diner, name, anchorMin, anchorMax,
                    {0, anchorMin.y == 0.5f ? FromTop(fromTopMin) : 0},
                    {0, anchorMax.y == 0.5f ? FromTop(fromTopMax) : 0});
    };
    AddTiledImage(band("Wall", {0, 0.5f}, 912, {1, 1}, 0), "UI/wall-tile", {120, 120});
    AddFlat(TopStrip(diner, "Cornice", 40), engine::Color32{0xf3, 0xcf, 0xa2, 0xff}).raycastTarget =
        false;
    ImageNode(diner, "Window", "UI/diner-window", kCenter, {0, FromTop(518)}, {808, 544})
        .GetComponent<Image>()
        ->raycastTarget = false;
    AddTiledImage(band("Wainscot", {0, 0.5f}, 1180, {1, 0.5f}, 912), "UI/wainscot-tile",
                  {120, 268});
    AddTiledImage(band("Counter", {0, 0.5f}, 1304, {1, 0.5f}, 1180), "UI/counter-tile", {120, 124});
    AddTiledImage(band("Cabinet", {0, 0.5f}, 1836, {1, 0.5f}, 1304), "UI/cabinet-tile", {180, 532});
    AddFlat(band("Floor", {0, 0}, 0, {1, 0.5f}, 1836), engine::Color32{0xb8, 0x49, 0x3a, 0xff})
        .raycastTarget = false;
    AddFlat(band("Skirting", {0, 0.5f}, 1848, {1, 0.5f}, 1836),
            engine::Color32{0xcf, 0xca, 0xc4, 0xff})
        .raycastTarget = false;
}

// The order on its plate: child 0 the main item (parts bottom to top, hidden until
// placed), child 1 the side container (side items at their fixed places), which `shown`
// gets for the order's controller.
Node& BuildOrder(Node& worldRoot, const LevelContent& level, const Content& content,
                 game::OrderNodes& shown) {
    Node& item = worldRoot.AddChild("Item");
    item.SetLocalPosition({0, -1.46f, 0});
    Image& plate = AddImage(item, "UI/plate");
    plate.worldSize = {WorldUnits(520 * 0.9f), WorldUnits(120 * 0.9f)};
    plate.raycastTarget = false;

    Node& main = item.AddChild("Main");
    float bottom = 0;
    for (const std::string& part : level.main) {
        const Ingredient& ing = content.IngredientNamed(part);
        float w = WorldUnits(ing.size.x * kPartScale), h = WorldUnits(ing.size.y * kPartScale);
        WorldSprite(main, part, ing.sprite, {0, bottom + h / 2, 0}, {w, h});
        bottom += h * kStackStep;
    }

    Node& sides = item.AddChild("Sides");
    for (size_t i = 0; i < level.sides.size(); ++i) {
        const Ingredient& ing = content.IngredientNamed(level.sides[i]);
        float w = WorldUnits(ing.size.x * 0.7f), h = WorldUnits(ing.size.y * 0.7f);
        float x = i == 0 ? -1.78f : 1.78f;
        WorldSprite(sides, level.sides[i], ing.sprite, {x, h / 2 - 0.05f, 0}, {w, h})
            .SetActive(false);
    }
    shown.main = &main;
    shown.sides = &sides;
    return item;
}

// The order ticket: title, the exploded picture that stacks up as the player builds,
// the side pictures with their done marks, the mistake sign and the instruction list.
game::OrderTicket BuildOrderCard(Node& canvas, const LevelContent& level, const Content& content,
                                 game::UIManager& ui) {
    game::OrderTicket ticket;
    Node& orderCard = Rect(canvas, "OrderCard", kCenter, {250, FromTop(560)}, {520, 700});
    Node& card = ImageNode(orderCard, "Card", "UI/card", kCenter, {0, 0}, {520, 700},
                           content.ColorNamed("cardAfterTutorial"));
    Node& header =
        ImageNode(card, "Header", "UI/panel-header", kCenter, {0, 292}, {460, 104}, kWhite);
    ticket.node = &orderCard;
    ticket.card = card.GetComponent<Image>();
    ticket.header = header.GetComponent<Image>();
    Label(header, "Title", "ORDER", kCenter, {0, 6}, {400, 80}, 50, kCream, true);

    Node& shaker = Rect(card, "OrderPicture", kCenter, {-60, 110}, {320, 240});
    Node& picture = Rect(shaker, "Picture", kCenter, {0, -80}, {10, 10});
    ui.menuImages = &picture;
    for (size_t i = 0; i < level.main.size(); ++i) {
        const Ingredient& ing = content.IngredientNamed(level.main[i]);
        Node& element = ImageNode(picture, "picture " + level.main[i], ing.sprite, kCenter,
                                  {0, kPictureSpread * static_cast<float>(i)},
                                  {ing.size.x * kPictureScale, ing.size.y * kPictureScale});
        element.GetComponent<Image>()->raycastTarget = false;
        if (i == 0)
            ImageNode(element, "Done", "UI/check", kCenter, {-100, 0}, {60, 60}).SetActive(false);
    }
    for (size_t i = 0; i < level.sides.size(); ++i) {
        const Ingredient& ing = content.IngredientNamed(level.sides[i]);
        float scale = 95 / std::max(ing.size.x, ing.size.y);
        Node& element = ImageNode(picture, level.sides[i] + " picture", ing.sprite, kCenter,
                                  {200, 150 - 115 * static_cast<float>(i)},
                                  {ing.size.x * scale, ing.size.y * scale});
        element.GetComponent<Image>()->raycastTarget = false;
        ImageNode(element, "Done", "UI/check", kCenter, {40, -30}, {56, 56}).SetActive(false);
    }
    // Over the picture's upper-left corner, beside the stack: the player still sees
    // what the order is while the sign blinks.
    Node& mistake = ImageNode(picture, "Mistake", "UI/mistake", kCenter, {-130, 150}, {110, 110});
    mistake.GetComponent<Image>()->raycastTarget = false;
    mistake.SetActive(false);

    // The rows share the ticket between the picture and the dashed line above the torn
    // edge; a long order gets narrower rows rather than rows on the tear.
    // The main item's parts, then the sides: every step of the order is numbered.
    std::vector<std::string> steps = level.main;
    steps.insert(steps.end(), level.sides.begin(), level.sides.end());
    constexpr float kListTop = 2, kListHeight = 280, kRowStep = 50;
    const float step =
        std::min(kRowStep, kListHeight / static_cast<float>(std::max<size_t>(steps.size(), 1)));
    const float rowHeight = step - 6;
    Node& rows =
        Rect(card, "Instructions", kCenter, {0, kListTop - kListHeight / 2}, {460, kListHeight});
    ticket.list = &rows;
    auto& sideRows = rows.AddComponent<game::SideInstructions>();
    for (size_t i = 0; i < steps.size(); ++i) {
        Node& row = FlatNode(rows, "Step " + std::to_string(i + 1), kTopLeft,
                             {10, -step / 2 - step * static_cast<float>(i)}, {440, rowHeight},
                             {1, 1, 1, 0.55f});
        // Breathes from its left end, so the text does not slide sideways, and lights up
        // while it is the step the guide points at.
        row.rectTransform()->pivot = {0, 0.5f};
        auto& press = row.AddComponent<engine::Button>();
        auto& breathe = row.AddComponent<engine::Animator>();
        breathe.idle.scaleAmplitude = 0.05f;
        breathe.idle.period = 0.8f;
        breathe.idle.sprite = "UI/row-highlight";
        breathe.SetEnabled(false);
        engine::Text& label = Label(
            row, "Label", std::to_string(i + 1) + ". " + content.IngredientNamed(steps[i]).label,
            kCenter, {0, 0}, {420, rowHeight}, std::min(34.0f, rowHeight * 0.8f), kBrown, true);
        label.alignment = engine::TextAlignment::Left;
        ticket.rows.push_back({steps[i], &row, &press, &label, &breathe});
        if (i >= level.main.size()) sideRows.rows.push_back(ticket.rows.back());
    }

    // What a mistake does, said once: over the picture, which a mistake has just emptied.
    Node& hint = FlatNode(card, "MistakeHint", kCenter, {0, 36}, {480, 62},
                          engine::Color32{0xd8, 0x45, 0x3b, 0xf0});
    Label(hint, "Label", game::MistakeHint::kText, kCenter, {0, 0}, {460, 56}, 36, kWhite, true);
    hint.SetActive(false);
    orderCard.AddComponent<game::MistakeHint>().line = &hint;
    return ticket;
}

game::IngredientPanel BuildIngredientPanel(Node& bottomBar, const LevelContent& level,
                                           const Content& content, game::IngredientTaps& taps) {
    Node& panel = ImageNode(bottomBar, "Ingredients", "UI/panel", kBottom, {0, 385}, {1040, 470},
                            content.ColorNamed("panelActive"));
    game::IngredientPanel ingredients{&panel, panel.GetComponent<Image>(), {}};
    size_t count = level.buttons.size();
    size_t perRow = 4;
    size_t rows = (count + perRow - 1) / perRow;
    // Lower rows first, so the finger of an upper-row button is drawn over the row below.
    for (size_t r = rows; r-- > 0;) {
        size_t first = r * perRow, last = std::min(count, first + perRow);
        size_t inRow = last - first;
        float y = rows == 1 ? 0.0f : (r == 0 ? 108.0f : -108.0f);
        for (size_t i = first; i < last; ++i) {
            const Ingredient& ing = content.IngredientNamed(level.buttons[i]);
            float x = (static_cast<float>(i - first) - (static_cast<float>(inRow) - 1) / 2) * 250;
            auto& button = ButtonNode(panel, ing.name, "UI/button", kCenter, {x, y}, {236, 200},
                                      content.ColorNamed("buttonActive"), nullptr);
            button.AddListener([taps = Ref<game::IngredientTaps>(&taps)](engine::Button& tapped) {
                if (taps) taps->OnTap(tapped);
            });
            Node& icon = ImageNode(button.node(), "Icon", ing.sprite, kCenter, {0, 22}, {196, 118});
            ingredients.buttons.push_back({&button, button.node().GetComponent<Image>(),
                                           icon.GetComponent<Image>(), nullptr});
            icon.GetComponent<Image>()->preserveAspect = true;
            icon.GetComponent<Image>()->raycastTarget = false;
            Label(button.node(), "Label", ing.label, kCenter, {0, -66}, {226, 50}, 32, kBrown,
                  true);
            // Below the button, its tip at the lower edge: the label stays readable.
            Node& finger =
                ImageNode(button.node(), "Finger", "UI/finger", kCenter, {0, -163}, {100, 122});
            finger.GetComponent<Image>()->raycastTarget = false;
            auto& nudge = finger.AddComponent<engine::Animator>();
            nudge.idle.offsetAmplitude = {0, 10};
            nudge.idle.period = 0.9f;
            finger.SetActive(false);
            ingredients.buttons.back().finger = &finger;
        }
    }
    // The number keys tap the ingredients in the panel's order.
    panel.AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Numbered;
    return ingredients;
}

// The result cards' shade: over the whole screen, catching every tap, and deaf to taps
// for a moment after it opens.
void MakeResultPanel(Node& panel) {
    AddFlat(panel, kShade);
    panel.AddComponent<engine::TapDelay>().seconds = 0.3f;
}

Node& BuildResultCard(Node& parent, const std::string& title, const std::string& message,
                      float centreFromTop, engine::Vec2 size,
                      engine::Text** messageLabel = nullptr) {
    Node& card =
        ImageNode(parent, "Card", "UI/panel", kCenter, {0, FromTop(centreFromTop)}, size, kCream);
    Label(card, "Title", title, kTop, {0, -95}, {size.x - 80, 130}, 96, kBrown, true);
    engine::Text& line =
        Label(card, "Message", message, kTop, {0, -200}, {size.x - 80, 70}, 44, kBrown);
    if (messageLabel) *messageLabel = &line;
    return card;
}

// Buttons sit inside the card's border: `y` is the centre above the card's bottom edge.
engine::Button& ResultButton(Node& card, const std::string& name, const std::string& icon,
                             const std::string& text, engine::Vec2 at, float width, Color tint,
                             std::function<void()> onClick) {
    auto& button =
        ButtonNode(card, name, "UI/button", kBottom, at, {width, 150}, tint, std::move(onClick));
    const float iconSize = width > 400 ? 84.0f : 64.0f;
    ImageNode(button.node(), "Icon", icon, kLeft, {28 + iconSize / 2, 6}, {iconSize, iconSize})
        .GetComponent<Image>()
        ->raycastTarget = false;
    const float labelLeft = 40 + iconSize;
    // One line: a box too low for two makes a long label shrink rather than wrap.
    Label(button.node(), "Label", text, kLeft, {labelLeft + (width - labelLeft - 24) / 2, 6},
          {width - labelLeft - 24, 80}, 56, kWhite, true);
    return button;
}

// Along the top edge: restart, timer, coins.
game::TopBar BuildTopBar(Node& canvas, const Content& content, Ref<game::UIManager> ui) {
    game::TopBar top;
    Node& topBar = TopStrip(InsideSafeArea(canvas, "TopSafeArea"), "TopBar", 220);
    Node& restart = Rect(topBar, "RestartPanel", kTopLeft, {110, -110}, {150, 150});
    auto& restartButton = ButtonNode(restart, "LevelRestart", "UI/button-round", kCenter, {0, 0},
                                     {150, 150}, kTeal, [ui] { ui->LevelRestart(); });
    ImageNode(restartButton.node(), "Icon", "UI/restart", kCenter, {0, 0}, {90, 90})
        .GetComponent<Image>()
        ->raycastTarget = false;
    top.restartPanel = &restart;
    top.restart = &restartButton;

    // Between the restart button and the coins, the clock hanging over its left end.
    Node& timer = ImageNode(topBar, "Timer", "UI/timer-back", kTop, {-55, -110}, {420, 76});
    Node& fill = Stretched(timer, "TimerFill");
    Image& fillImage = AddImage(fill, "UI/timer-fill", content.ColorNamed("timerStart"));
    fillImage.fillMethod = engine::FillMethod::Horizontal;
    Node& hint = Label(timer, "TutorialHint", "Follow the finger!", kCenter, {0, -74}, {480, 52},
                       40, kBrown, true)
                     .node();
    hint.SetActive(false);
    ImageNode(timer, "Clock", "UI/clock", kLeft, {-20, 4}, {100, 100});
    top.timer = &timer;
    top.timerFill = &fillImage;
    top.tutorialHint = &hint;
    // Blank until the last seconds, then how many are left.
    auto& lastSeconds = timer.AddComponent<game::LastSeconds>();
    engine::Text& secondsLeft =
        Label(timer, "SecondsLeft", "", kCenter, {20, 2}, {200, 70}, 54, kWhite, true);
    secondsLeft.node().SetActive(false);
    lastSeconds.secondsLeft = &secondsLeft;
    lastSeconds.bar = &timer;

    engine::Text& coins = CoinPanel(topBar, "CoinPanel", "CoinAmount");
    top.coinAmount = &coins;
    top.coinPanel = coins.node().Parent();
    return top;
}

// The level's name on a sign over the window.
Node& BuildSign(Node& canvas, const LevelContent& level) {
    Node& sign =
        ImageNode(canvas, "StartPanel", "UI/coin-panel", kCenter, {-290, FromTop(300)}, {440, 84});
    sign.GetComponent<Image>()->raycastTarget = false;
    Label(sign, "Title", level.title, kCenter, {0, 2}, {400, 70}, 40, kCream, true);
    return sign;
}

// Today's customer, drawn from the game's generator: a seeded run meets the same ones.
Node& BuildCustomer(engine::Engine& world, Node& canvas, const Content& content) {
    const std::string& who = game::Customer::Pick(world.Rng(), content.customers);
    auto face = [&who](const char* kind) { return game::Customer::Sprite(who, kind); };
    Node& customer = ImageNode(canvas, "Customer", face(game::Customer::kPleased), kCenter,
                               {-330, FromTop(580)}, {360, 420});
    customer.GetComponent<Image>()->raycastTarget = false;
    auto& reaction = customer.AddComponent<engine::Animator>();
    engine::AnimationClip happy;
    happy.sprite = face(game::Customer::kDelighted);
    happy.offsetAmplitude = {0, 40};
    happy.period = 0.5f;
    reaction.AddState("Play", 1, happy);
    engine::AnimationClip sad;
    sad.sprite = face(game::Customer::kSad);
    sad.offsetAmplitude = {0, 8};
    sad.period = 1.4f;
    reaction.AddState("Play", 2, sad);
    engine::AnimationClip annoyed;
    annoyed.sprite = face(game::Customer::kCross);
    annoyed.offsetAmplitude = {12, 0};
    annoyed.period = 0.3f;
    reaction.AddState("Mistake", 1, annoyed);
    // The last seconds: below a mistake's frown, which says more.
    engine::AnimationClip impatient;
    impatient.sprite = face(game::Customer::kImpatient);
    impatient.offsetAmplitude = {6, 0};
    impatient.period = 0.5f;
    reaction.AddState("Impatient", 1, impatient);
    return customer;
}

// The cancel button in the bottom bar's corner: the way back to the start screen.
engine::Button& BuildCancel(Node& bottomBar, Ref<game::UIManager> ui) {
    auto& cancel = ButtonNode(bottomBar, "Level0", "UI/button-round", kBottomRight, {-90, 75},
                              {140, 140}, kRed, [ui] { ui->Level0(); });
    ImageNode(cancel.node(), "Icon", "UI/cancel", kCenter, {0, 0}, {80, 80})
        .GetComponent<Image>()
        ->raycastTarget = false;
    return cancel;
}

// The card of a won order, hidden: the stars, the reward, the wallet with the reward in it
// and the ways on; the shop's news on its upper edge and the coins' flight over it.
game::LevelCompleteCard BuildLevelCompleteCard(Node& canvas, const LevelContent& level,
                                               const std::vector<std::string>& ratingMessages,
                                               Ref<game::UIManager> ui) {
    game::LevelCompleteCard parts;
    Node& complete = ScreenCover(canvas, "LevelCompletePanel");
    MakeResultPanel(complete);
    const std::string reward = progress::CoinText(game::LevelRules::Reward(level.scene));
    engine::Text* message = nullptr;
    Node& card =
        BuildResultCard(complete, "Order up!", ratingMessages.back(), 1265, {840, 1130}, &message);
    parts.result = {&complete, &card};
    parts.message = message;
    Node& stars = Rect(card, "Stars", kTop, {0, -310}, {560, 150});
    for (int i = 0; i < 3; ++i) {
        const bool middle = i == 1;
        Image& star = *ImageNode(stars, "Star" + std::to_string(i + 1), "UI/star", kCenter,
                                 {static_cast<float>(i - 1) * 165, middle ? 12.0f : 0.0f},
                                 middle ? engine::Vec2{150, 150} : engine::Vec2{124, 124})
                           .GetComponent<Image>();
        star.raycastTarget = false;
        parts.stars.emplace_back(&star);
    }
    parts.starRow = &stars;
    Node& earned = Rect(card, "Reward", kTop, {0, -430}, {500, 90});
    parts.rewardCoin = &ImageNode(earned, "Coin", "UI/coin", kLeft, {110, 0}, {76, 76});
    Label(earned, "Amount", "+" + reward, kCenter, {40, 0}, {300, 90}, 72, kBrown, true);
    // The wallet as it stands with the reward in it.
    Node& wallet = ImageNode(card, "Wallet", "UI/coin-panel", kTop, {0, -520}, {300, 84});
    parts.walletCoin = &ImageNode(wallet, "Coin", "UI/coin", kLeft, {46, 0}, {60, 60});
    engine::Text& total =
        Label(wallet, "Total", "0", kCenter, {30, 0}, {190, 76}, 46, kCream, true);
    total.minFontSize = 26;
    total.node().AddComponent<progress::CoinLabel>();
    parts.wallet = &total;
    ResultButton(card, "ShowVideoAd", "UI/play", "Watch a video +15", {0, 470}, 560, kGold,
                 [ui] { ui->ShowVideoAd(); });
    // Enter and Space press each card's main button.
    ResultButton(card, "LevelNext", "UI/next", "Next order", {0, 300}, 560, kGreen,
                 [ui] { ui->LevelNext(); })
        .node()
        .AddComponent<engine::KeyShortcut>()
        .key = engine::Shortcut::Confirm;
    ResultButton(card, "LevelRestart", "UI/restart", "Play again", {-190, 130}, 360, kTeal,
                 [ui] { ui->LevelRestart(); });
    ResultButton(card, "Level0", "UI/home", "Menu", {190, 130}, 360, kGold, [ui] { ui->Level0(); });
    complete.SetActive(false);

    // On the card's upper edge, right of the customer's face.
    Node& news = ImageNode(card, "ShopNews", "UI/coin-panel", kTop, {90, 14}, {620, 96});
    news.GetComponent<Image>()->raycastTarget = false;
    Label(news, "Label", game::CompletionCard::kShopNews, kCenter, {0, 2}, {580, 80}, 50, kGold,
          true);
    news.SetActive(false);
    parts.shopNews = &news;
    // The coins fly over the card, on a layer of their own after it.
    Node& coinLayer = Stretched(complete, "CardCoins");
    Node& fly = Rect(complete, "CoinFly", kCenter, {0, 0}, {76, 76});
    auto& flight = fly.AddComponent<services::CoinAnimation>();
    flight.parentClass = &coinLayer;
    flight.canvas = &canvas;
    flight.coins = &coinLayer;
    fly.SetActive(false);
    parts.coinFly = &fly;
    return parts;
}

// The card of a lost order, hidden, with the alarm ringing on its corner.
game::ResultCard BuildLevelFailedCard(Node& canvas, Ref<game::UIManager> ui) {
    Node& failed = ScreenCover(canvas, "LevelFailedPanel");
    MakeResultPanel(failed);
    Rect(failed, "Spacer", kCenter, {0, 0}, {10, 10});
    Node& alarm = ImageNode(failed, "Clock", "UI/clock", kCenter, {330, FromTop(770)}, {150, 150});
    alarm.GetComponent<Image>()->raycastTarget = false;
    auto& ring = alarm.AddComponent<engine::Animator>();
    ring.idle.turnAmplitude = 14;
    ring.idle.period = 0.25f;
    Node& card =
        BuildResultCard(failed, "Time's up!", "The customer left hungry.", 1125, {840, 650});
    ResultButton(card, "ShowVideoAd", "UI/play", "Watch a video +15", {0, 300}, 560, kGold,
                 [ui] { ui->ShowVideoAd(); });
    ResultButton(card, "LevelRestart", "UI/restart", "Try again", {-190, 130}, 360, kTeal,
                 [ui] { ui->LevelRestart(); })
        .node()
        .AddComponent<engine::KeyShortcut>()
        .key = engine::Shortcut::Confirm;
    ResultButton(card, "Level0", "UI/home", "Menu", {190, 130}, 360, kGold, [ui] { ui->Level0(); });
    failed.SetActive(false);
    return {&failed, &card};
}

// The guide of the first level: every part, in order, with its button and instruction row.
void SetUpTutorial(game::Tutorial& tutorial, const LevelContent& level, const Content& content,
                   const game::UIManager& ui, Node& dark) {
    tutorial.top = ui.top;
    tutorial.ticket = ui.ticket;
    tutorial.ingredients = ui.ingredients;
    tutorial.darkPanel = &dark;
    tutorial.wayOut = ui.wayOut;
    tutorial.colorMenuPanel = content.ColorNamed("buttonLocked");
    tutorial.buttonColor = content.ColorNamed("iconLocked");
    tutorial.buttonColorAlways = content.ColorNamed("buttonActive");
    tutorial.menuPanelColorAlways = content.ColorNamed("panelActive");
    tutorial.darkPanelEndColor = content.ColorNamed("darkPanelDim");
    tutorial.darkPanelStartColor = content.ColorNamed("darkPanelClear");
    tutorial.menuPanelColorNew = content.ColorNamed("cardAfterTutorial");
    if (level.scene != 1) return;
    for (size_t i = 0; i < level.main.size(); ++i)
        tutorial.steps.push_back({*ui.ingredients.Named(level.main[i]), ui.ticket.rows[i]});
}

}  // namespace

void BuildLevelScreen(engine::Engine& world, const LevelContent& level, const Content& content) {
    // The singletons live on the start screen; only a level opened directly (tests,
    // automation) makes them here, so a normal level load does not read the save file again.
    if (!game::GameManager::Instance)
        world.CreateNode("GameManager").AddComponent<game::GameManager>();
    if (!progress::SaveLevel::Instance) {
        Node& save = world.CreateNode("SaveLevel");
        save.AddComponent<progress::SaveLevel>();
        save.AddComponent<progress::SaveJson>();
    }
    if (!services::RateGame::Instance) BuildRateWindow(world);
    services::SceneMusic::Add(world, services::Sounds::kMusicLevel);

    BuildBackdrop(world);

    Node& worldRoot = WorldCanvas(world, "World", 0);
    Node& burst = WorldSprite(worldRoot, "Burst", "UI/burst", {0, -0.3f, 0}, {3.2f, 3.2f});
    auto& sparkle = burst.AddComponent<engine::Animator>();
    sparkle.idle.turnAmplitude = 12;
    sparkle.idle.scaleAmplitude = 0.12f;
    sparkle.idle.period = 1.2f;
    burst.SetActive(false);
    game::OrderNodes orderNodes;
    Node& item = BuildOrder(worldRoot, level, content, orderNodes);

    Node& canvas = ScreenCanvas(world, "Canvas", 10);
    Node& uiNode = Stretched(canvas, "UIManager");
    uiNode.tag = "ui";
    auto& ui = uiNode.AddComponent<game::UIManager>();
    auto& tutorial = Stretched(canvas, "Tutorial").AddComponent<game::Tutorial>();
    auto& items = item.AddComponent<game::ItemManager>();
    Ref<game::UIManager> uiRef(&ui);

    ui.colorTimerBeforeMidle = content.ColorNamed("timerBeforeMiddle");
    ui.colorTimerAtMiddle = content.ColorNamed("timerAtMiddle");
    ui.colorTimerAtEnd = content.ColorNamed("timerAtEnd");

    ui.top = BuildTopBar(canvas, content, uiRef);
    ui.timer = ui.top.timer;
    ui.timerImage = ui.top.timerFill;

    // The play area, centred between the bars: the level's name on a sign over the
    // window, the customer and the order ticket; the order itself is on the world canvas.
    ui.startPanel = &BuildSign(canvas, level);
    Node& customer = BuildCustomer(world, canvas, content);
    ui.customer = &customer;
    ui.top.timer->GetComponent<game::LastSeconds>()->customer = &customer;
    ui.ticket = BuildOrderCard(canvas, level, content, ui);
    auto* sides = ui.ticket.list->GetComponent<game::SideInstructions>();
    sides->items = &items;

    Node& dark = ScreenCover(canvas, "DarkPanel");
    AddFlat(dark, content.ColorNamed("darkPanelClear")).raycastTarget = false;
    dark.SetActive(false);

    // Along the bottom edge: the ingredients and the way out.
    Node& bottomBar = BottomStrip(InsideSafeArea(canvas, "BottomSafeArea"), "BottomBar", 620);
    auto& taps = bottomBar.AddComponent<game::IngredientTaps>();
    taps.items = &items;
    taps.ui = &ui;
    taps.sides = sides;
    taps.hint = ui.ticket.node->GetComponent<game::MistakeHint>();
    ui.ingredients = BuildIngredientPanel(bottomBar, level, content, taps);
    engine::Button& cancel = BuildCancel(bottomBar, uiRef);
    ui.cancelButton = &cancel.node();
    ui.wayOut = {ui.top.restart, &cancel};

    // Result panels: a shade that catches every tap, and a card that pulses. The cards
    // sit below the customer's face, which shows how the order went.
    // What the customer makes of the order, one line for each rating (1 to 3 stars).
    ui.ratingMessages = {"The customer waited a while.", "The customer is happy.",
                         "The customer loves it!"};
    game::LevelCompleteCard complete =
        BuildLevelCompleteCard(canvas, level, ui.ratingMessages, uiRef);
    ui.complete = complete.result;
    ui.levelCompleteMessage = complete.message;
    ui.levelCompleteStars = complete.starRow;
    ui.coinAmountLevelComplete = complete.wallet;
    auto& show = uiNode.AddComponent<game::CompletionCard>();
    show.news = complete.shopNews;
    for (const ShopOffer& offer : content.shop)
        show.offers.push_back({offer.ingredient, offer.price});
    show.stars = complete.stars;
    show.rewardCoin = complete.rewardCoin;
    show.wallet = complete.wallet;
    show.walletCoin = complete.walletCoin;
    show.coinFly = complete.coinFly;

    ui.levelFailedPanel = BuildLevelFailedCard(canvas, uiRef).panel;

    // Order assembly
    items.ui = &ui;
    items.order = game::Order(level.main, level.sides);
    orderNodes.customer = &customer;
    orderNodes.particle = &burst;
    items.nodes = orderNodes;

    SetUpTutorial(tutorial, level, content, ui, dark);
    // The guide follows the order tap by tap, and the level's timer waits for its end.
    taps.Follow([guide = Ref<game::Tutorial>(&tutorial)](const game::IngredientTaps::Outcome& tap) {
        if (guide) guide->Follow(tap);
    });
    tutorial.onFinished = [uiRef] {
        if (uiRef) uiRef->TimerStart();
    };
}

}  // namespace scenes
