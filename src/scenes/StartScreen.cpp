#include "scenes/StartScreen.h"

#include "game/GameManager.h"
#include "game/UIManager.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"
#include "scenes/Covers.h"
#include "scenes/RateWindow.h"
#include "scenes/RewardPanel.h"
#include "scenes/SceneKit.h"
#include "scenes/SettingsPanel.h"
#include "scenes/ShopPanels.h"
#include "scenes/StartBadges.h"
#include "services/AttrivaManager.h"
#include "services/CloudcoreManager.h"
#include "services/MobileAdsManager.h"
#include "services/SceneMusic.h"
#include "services/Sounds.h"

namespace scenes {

using namespace kit;

namespace {

// The diner's front, made to fill any screen: the awning along the top edge, the
// counter and the floor along the bottom edge, light rays behind the day's burger in
// the middle, all of them as wide as the screen.
void BuildBackdrop(engine::Engine& world) {
    Node& canvas = ScreenCanvas(world, "Background", -10);
    Node& diner = ScreenCover(canvas, "Diner");
    AddFlat(diner, engine::Color32{0xff, 0xc8, 0x94, 0xff}).raycastTarget = false;
    ImageNode(diner, "Rays", "UI/sunburst", kCenter, {0, FromTop(925)}, {1500, 1500})
        .GetComponent<engine::Image>()
        ->raycastTarget = false;
    AddTiledImage(TopStrip(diner, "Awning", 250), "UI/awning-tile", {180, 250});
    for (float side : {-1.0f, 1.0f})
        ImageNode(diner, side < 0 ? "LampLeft" : "LampRight", "UI/lamp", kTop, {side * 430, -270},
                  {148, 204})
            .GetComponent<engine::Image>()
            ->raycastTarget = false;
    AddTiledImage(BottomStrip(diner, "Counter", 450), "UI/floor-tile", {120, 450});
    ImageNode(diner, "Bottles", "UI/bottles", kBottom, {-390, 535}, {152, 242})
        .GetComponent<engine::Image>()
        ->raycastTarget = false;
    ImageNode(diner, "Milkshake", "UI/milkshake", kBottom, {386, 563}, {136, 298})
        .GetComponent<engine::Image>()
        ->raycastTarget = false;
}

}  // namespace

void BuildStartScreen(engine::Engine& world, const Content& content) {
    // The wallet registers before the save file loads into it, so its node comes first.
    // The keeper sits on a node of its own: when the player comes back to this screen the
    // wallet copy destroys its node at once, and a keeper beside it would never wake to
    // read the file again.
    world.CreateNode("GameManager").AddComponent<game::GameManager>();
    world.CreateNode("SaveLevel").AddComponent<progress::SaveLevel>();
    world.CreateNode("SaveJson").AddComponent<progress::SaveJson>();
    // The launch's services, in their order: the bootstrap counts the launch and
    // reports it (after the save file is read), the ads start a second later, the
    // attribution SDK connects at once.
    world.CreateNode("CloudcoreManager").AddComponent<services::CloudcoreManager>();
    world.CreateNode("MobileAdsManager").AddComponent<services::MobileAdsManager>();
    world.CreateNode("AttrivaManager").AddComponent<services::AttrivaManager>();

    BuildBackdrop(world);

    Node& canvas = ScreenCanvas(world, "Canvas", 10);
    Node& uiNode = Stretched(canvas, "UIManager");
    uiNode.tag = "ui";
    auto& ui = uiNode.AddComponent<game::UIManager>();

    Node& topBar = TopStrip(InsideSafeArea(canvas, "TopSafeArea"), "TopBar", 220);
    ui.coinMainMenuShop = &CoinPanel(topBar, "CoinPanel", "CoinMainMenuShop");

    // Below the lamps, the tagline in two even lines under the title, then the burger.
    Label(canvas, "Title", "ORDER UP", kCenter, {0, FromTop(460)}, {1000, 170}, 140, kBrown, true);
    Label(canvas, "Tagline", "Build every order before\nthe clock runs out!", kCenter,
          {0, FromTop(625)}, {900, 120}, 46, kBrown);
    ImageNode(canvas, "Logo", SelectedBurgerSprite(), kCenter, {0, FromTop(925)}, {520, 434})
        .GetComponent<engine::Image>()
        ->raycastTarget = false;

    engine::Ref<game::UIManager> uiRef(&ui);
    auto& play = ButtonNode(canvas, "LevelNextStart", "UI/button", kCenter, {0, FromTop(1270)},
                            {560, 190}, kGreen, [uiRef] { uiRef->LevelNextStart(); });
    Node& playNode = play.node();
    ImageNode(playNode, "Icon", "UI/play", kLeft, {100, 8}, {96, 96})
        .GetComponent<engine::Image>()
        ->raycastTarget = false;
    Label(playNode, "Label", "PLAY", kCenter, {40, 8}, {360, 150}, 88, kWhite, true);
    BuildShopButton(canvas, ui);

    Node& bottomBar = BottomStrip(InsideSafeArea(canvas, "BottomSafeArea"), "BottomBar", 300);
    Node& hint = ImageNode(bottomBar, "Hint", "UI/coin-panel", kBottom, {0, 170}, {900, 100});
    hint.GetComponent<engine::Image>()->raycastTarget = false;
    Label(hint, "Label", "Tap the ingredients in the right order", kCenter, {0, 0}, {860, 80}, 40,
          kCream);
    BuildRewardPanel(canvas, ui);
    // The reward panel's board covers the screen down to its hint, which is no part of it.
    if (Node* rewards = canvas.Find("RewardPanel"))
        rewards->AddComponent<Covers>().covered.emplace_back(&hint);

    BuildShopPanels(canvas, ui, content);
    AddStartBadges(canvas, content);

    BuildSettingsPanel(canvas, topBar);
    services::SceneMusic::Add(world, services::Sounds::kMusicStart);

    // Starts after the screen, once the launch has been counted.
    BuildRateWindow(world);
}

}  // namespace scenes
