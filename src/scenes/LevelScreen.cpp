#include "scenes/LevelScreen.h"

#include <algorithm>

#include "game/GameManager.h"
#include "game/ItemManager.h"
#include "game/Tutorial.h"
#include "game/UIManager.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"
#include "scenes/SceneKit.h"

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

struct LevelNodes {
    Ref<game::UIManager> ui;
    Ref<game::ItemManager> items;
    Ref<game::Tutorial> tutorial;
};

// The order on its plate: child 0 the main item (parts bottom to top, hidden until
// placed), child 1 the side container (side items at their fixed places).
Node& BuildOrder(Node& worldRoot, const LevelContent& level, const Content& content) {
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
    return item;
}

// The order ticket: title, the exploded picture that stacks up as the player builds,
// the side pictures with their done marks, the mistake sign and the instruction list.
Node& BuildOrderCard(Node& canvas, const LevelContent& level, const Content& content,
                     game::UIManager& ui) {
    Node& orderCard = Rect(canvas, "OrderCard", kTopRight, {-290, -560}, {520, 700});
    Node& card = ImageNode(orderCard, "Card", "UI/card", kCenter, {0, 0}, {520, 700},
                           content.ColorNamed("cardAfterTutorial"));
    Node& header =
        ImageNode(card, "Header", "UI/panel-header", kCenter, {0, 292}, {460, 104}, kWhite);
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
    Node& mistake = ImageNode(picture, "Mistake", "UI/mistake", kCenter, {0, 60}, {170, 170});
    mistake.GetComponent<Image>()->raycastTarget = false;
    mistake.SetActive(false);

    Node& rows = Rect(card, "Instructions", kCenter, {0, -40}, {460, 10});
    ui.menu = &rows;
    for (size_t i = 0; i < level.main.size(); ++i) {
        Node& row = ImageNode(rows, "Step " + std::to_string(i + 1), "UI/white", kTop,
                              {0, -28 - 50 * static_cast<float>(i)}, {440, 44}, {1, 1, 1, 0.55f});
        row.AddComponent<engine::Button>();
        auto& breathe = row.AddComponent<engine::Animator>();
        breathe.idle.scaleAmplitude = 0.07f;
        breathe.idle.period = 0.8f;
        breathe.SetEnabled(false);
        engine::Text& label =
            Label(row, "Label",
                  std::to_string(i + 1) + ". " + content.IngredientNamed(level.main[i]).label,
                  kCenter, {0, 0}, {420, 44}, 34, kBrown, true);
        label.alignment = engine::TextAlignment::Left;
    }
    return orderCard;
}

Node& BuildIngredientPanel(Node& canvas, const LevelContent& level, const Content& content,
                           LevelNodes nodes) {
    Node& panel = ImageNode(canvas, "Ingredients", "UI/panel", kBottom, {0, 385}, {1040, 470},
                            content.ColorNamed("panelActive"));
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
            // Correct main-item taps tick the next instruction row; a mistake that takes
            // the item apart clears the list.
            button.AddListener([items = nodes.items, ui = nodes.ui] {
                int before = items->currentObjectIndex;
                items->ShowItem();
                if (items->currentObjectIndex > before)
                    ui->HideCompletedInstruction();
                else if (items->currentObjectIndex < before)
                    ui->ResetInstructions();
            });
            Node& icon = ImageNode(button.node(), "Icon", ing.sprite, kCenter, {0, 22}, {196, 118});
            icon.GetComponent<Image>()->preserveAspect = true;
            icon.GetComponent<Image>()->raycastTarget = false;
            Label(button.node(), "Label", ing.label, kCenter, {0, -66}, {226, 50}, 32, kBrown,
                  true);
            Node& finger =
                ImageNode(button.node(), "Finger", "UI/finger", kCenter, {64, -80}, {120, 147});
            finger.GetComponent<Image>()->raycastTarget = false;
            finger.SetActive(false);
        }
    }
    return panel;
}

Node& BuildResultCard(Node& parent, const std::string& title, const std::string& message, Vec3 at,
                      engine::Vec2 size) {
    Node& card = ImageNode(parent, "Card", "UI/panel", kCenter, {at.x, at.y}, size, kCream);
    Label(card, "Title", title, kTop, {0, -100}, {size.x - 80, 130}, 100, kBrown, true);
    Label(card, "Message", message, kTop, {0, -200}, {size.x - 80, 70}, 44, kBrown);
    return card;
}

engine::Button& ResultButton(Node& card, const std::string& name, const std::string& icon,
                             const std::string& text, float y, Color tint,
                             std::function<void()> onClick) {
    auto& button =
        ButtonNode(card, name, "UI/button", kBottom, {0, y}, {560, 160}, tint, std::move(onClick));
    ImageNode(button.node(), "Icon", icon, kLeft, {80, 6}, {84, 84})
        .GetComponent<Image>()
        ->raycastTarget = false;
    Label(button.node(), "Label", text, kCenter, {40, 6}, {380, 120}, 60, kWhite, true);
    return button;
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

    Node& background = ScreenCanvas(world, "Background", -10);
    AddImage(Stretched(background, "Diner"), "UI/background-level").raycastTarget = false;

    Node& worldRoot = WorldCanvas(world, "World", 0);
    Node& burst = WorldSprite(worldRoot, "Burst", "UI/burst", {0, -0.3f, 0}, {3.2f, 3.2f});
    auto& sparkle = burst.AddComponent<engine::Animator>();
    sparkle.idle.turnAmplitude = 12;
    sparkle.idle.scaleAmplitude = 0.12f;
    sparkle.idle.period = 1.2f;
    burst.SetActive(false);
    Node& item = BuildOrder(worldRoot, level, content);

    Node& canvas = ScreenCanvas(world, "Canvas", 10);
    Node& uiNode = Stretched(canvas, "UIManager");
    uiNode.tag = "ui";
    auto& ui = uiNode.AddComponent<game::UIManager>();
    auto& tutorial = Stretched(canvas, "Tutorial").AddComponent<game::Tutorial>();
    auto& items = item.AddComponent<game::ItemManager>();
    LevelNodes nodes{&ui, &items, &tutorial};
    Ref<game::UIManager> uiRef(&ui);

    ui.colorTimerBeforeMidle = content.ColorNamed("timerBeforeMiddle");
    ui.colorTimerAtMiddle = content.ColorNamed("timerAtMiddle");
    ui.colorTimerAtEnd = content.ColorNamed("timerAtEnd");
    ui.tutorial = &tutorial;

    // Top bar: restart, timer, coins.
    Node& restart = Rect(canvas, "RestartPanel", kTopLeft, {110, -110}, {150, 150});
    auto& restartButton = ButtonNode(restart, "LevelRestart", "UI/button-round", kCenter, {0, 0},
                                     {150, 150}, kTeal, [uiRef] { uiRef->LevelRestart(); });
    ImageNode(restartButton.node(), "Icon", "UI/restart", kCenter, {0, 0}, {90, 90})
        .GetComponent<Image>()
        ->raycastTarget = false;
    ui.restartPanel = &restart;

    Node& timer = ImageNode(canvas, "Timer", "UI/timer-back", kTop, {30, -110}, {560, 76});
    Node& fill = Stretched(timer, "TimerFill");
    Image& fillImage = AddImage(fill, "UI/timer-fill", content.ColorNamed("timerStart"));
    fillImage.fillMethod = engine::FillMethod::Horizontal;
    Label(timer, "TutorialHint", "Follow the finger!", kCenter, {0, -80}, {560, 60}, 40, kBrown,
          true)
        .node()
        .SetActive(false);
    ImageNode(timer, "Clock", "UI/clock", kLeft, {-20, 4}, {100, 100});
    ui.timer = &timer;
    ui.timerImage = &fillImage;

    Node& coinPanel =
        ImageNode(canvas, "CoinPanel", "UI/coin-panel", kTopRight, {-180, -110}, {300, 110});
    ImageNode(coinPanel, "Coin", "UI/coin", kLeft, {56, 0}, {80, 80});
    ui.coinAmount =
        &Label(coinPanel, "CoinAmount", "0", kCenter, {34, 0}, {190, 100}, 56, kCream, true);
    ui.coinPanel = &coinPanel;

    ui.startPanel = &Label(canvas, "StartPanel", level.title, kTopLeft, {220, -270}, {420, 110}, 40,
                           kBrown, true)
                         .node();

    // The customer and the order.
    Node& customer =
        ImageNode(canvas, "Customer", "UI/customer-idle", kTopLeft, {210, -560}, {360, 420});
    customer.GetComponent<Image>()->raycastTarget = false;
    auto& reaction = customer.AddComponent<engine::Animator>();
    engine::AnimationClip happy;
    happy.sprite = "UI/customer-happy";
    happy.offsetAmplitude = {0, 40};
    happy.period = 0.5f;
    reaction.AddState("Play", 1, happy);
    Node& orderCard = BuildOrderCard(canvas, level, content, ui);

    Node& dark = Stretched(canvas, "DarkPanel");
    AddImage(dark, "UI/dim", content.ColorNamed("darkPanelClear")).raycastTarget = false;
    dark.SetActive(false);

    Node& panel = BuildIngredientPanel(canvas, level, content, nodes);
    ui.menuPanel = &panel;

    auto& cancel = ButtonNode(canvas, "Level0", "UI/button-round", kBottomRight, {-90, 75},
                              {140, 140}, kRed, [uiRef] { uiRef->Level0(); });
    ImageNode(cancel.node(), "Icon", "UI/cancel", kCenter, {0, 0}, {80, 80})
        .GetComponent<Image>()
        ->raycastTarget = false;
    ui.cancelButton = &cancel.node();

    // Result panels: a dim backdrop that catches every tap, and a card that pulses.
    Node& complete = Stretched(canvas, "LevelCompletePanel");
    AddImage(complete, "UI/dim", kDim);
    {
        std::string reward = level.scene == 1 ? "7.5" : "15";
        Node& card = BuildResultCard(complete, "Order up!", "The customer loves it!", {0, 60, 0},
                                     {840, 1100});
        ImageNode(card, "Stars", "UI/stars-three", kTop, {0, -340}, {500, 180})
            .GetComponent<Image>()
            ->raycastTarget = false;
        Node& earned = Rect(card, "Reward", kTop, {0, -480}, {500, 100});
        ImageNode(earned, "Coin", "UI/coin", kLeft, {60, 0}, {90, 90});
        Label(earned, "Amount", "+" + reward, kCenter, {40, 0}, {300, 100}, 76, kBrown, true);
        ResultButton(card, "LevelNext", "UI/next", "Next order", 450, kGreen,
                     [uiRef] { uiRef->LevelNext(); });
        ResultButton(card, "LevelRestart", "UI/restart", "Play again", 280, kTeal,
                     [uiRef] { uiRef->LevelRestart(); });
        ResultButton(card, "Level0", "UI/home", "Menu", 110, kGold, [uiRef] { uiRef->Level0(); });
    }
    complete.SetActive(false);
    ui.levelCompletePanel = &complete;

    Node& failed = Stretched(canvas, "LevelFailedPanel");
    AddImage(failed, "UI/dim", kDim);
    {
        Rect(failed, "Spacer", kCenter, {0, 0}, {10, 10});
        ImageNode(failed, "SadCustomer", "UI/customer-sad", kCenter, {0, 540}, {360, 420})
            .GetComponent<Image>()
            ->raycastTarget = false;
        Node& card = BuildResultCard(failed, "Time's up!", "The customer left hungry.",
                                     {0, -150, 0}, {840, 760});
        ResultButton(card, "LevelRestart", "UI/restart", "Try again", 280, kTeal,
                     [uiRef] { uiRef->LevelRestart(); });
        ResultButton(card, "Level0", "UI/home", "Menu", 110, kGold, [uiRef] { uiRef->Level0(); });
    }
    failed.SetActive(false);
    ui.levelFailedPanel = &failed;

    // Order assembly
    items.ui = &ui;
    items.tutorial = &tutorial;
    items.Item = &item;
    items.customer = &customer;
    items.particle = &burst;

    // The guide of the first level: every part, in order, with its button and instruction row.
    tutorial.ui = &ui;
    tutorial.menuPanel = &orderCard;
    tutorial.selectionPanel = &panel;
    tutorial.darkPanel = &dark;
    tutorial.restartButton = &restart;
    tutorial.timer = &timer;
    tutorial.coinPanel = &coinPanel;
    tutorial.colorMenuPanel = content.ColorNamed("buttonLocked");
    tutorial.buttonColor = content.ColorNamed("iconLocked");
    tutorial.buttonColorAlways = content.ColorNamed("buttonActive");
    tutorial.menuPanelColorAlways = content.ColorNamed("panelActive");
    tutorial.darkPanelEndColor = content.ColorNamed("darkPanelDim");
    tutorial.darkPanelStartColor = content.ColorNamed("darkPanelClear");
    tutorial.menuPanelColorNew = content.ColorNamed("cardAfterTutorial");
    if (level.scene == 1) {
        for (size_t i = 0; i < level.main.size(); ++i) {
            Node* button = panel.Find(level.main[i]);
            tutorial.tutorialButtons.emplace_back(button);
            tutorial.tutorialButtonsRealSequence.emplace_back(button);
            tutorial.tutorialMenu.emplace_back(ui.menu->Child(static_cast<int>(i)));
        }
    }
}

}  // namespace scenes
