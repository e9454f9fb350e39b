#include "scenes/StartScreen.h"

#include "game/GameManager.h"
#include "game/UIManager.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"
#include "scenes/SceneKit.h"
#include "services/CloudcoreManager.h"

namespace scenes {

using namespace kit;

void BuildStartScreen(engine::Engine& world) {
    // The wallet registers before the save file loads into it, so its node comes first.
    // The keeper sits on a node of its own: when the player comes back to this screen the
    // wallet copy destroys its node at once, and a keeper beside it would never wake to
    // read the file again.
    world.CreateNode("GameManager").AddComponent<game::GameManager>();
    world.CreateNode("SaveLevel").AddComponent<progress::SaveLevel>();
    world.CreateNode("SaveJson").AddComponent<progress::SaveJson>();
    // Counts the launch and reports it as it is created, after the save file is read.
    world.CreateNode("CloudcoreManager").AddComponent<services::CloudcoreManager>();

    Node& background = ScreenCanvas(world, "Background", -10);
    AddImage(Stretched(background, "Diner"), "UI/background-start").raycastTarget = false;

    Node& canvas = ScreenCanvas(world, "Canvas", 10);
    Node& uiNode = Stretched(canvas, "UIManager");
    uiNode.tag = "ui";
    auto& ui = uiNode.AddComponent<game::UIManager>();

    Node& coinPanel =
        ImageNode(canvas, "CoinPanel", "UI/coin-panel", kTopRight, {-210, -110}, {320, 110});
    ImageNode(coinPanel, "Coin", "UI/coin", kLeft, {60, 0}, {86, 86});
    ui.coinMainMenuShop =
        &Label(coinPanel, "CoinMainMenuShop", "0", kCenter, {36, 0}, {200, 100}, 60, kCream, true);

    Label(canvas, "Title", "ORDER UP", kTop, {0, -470}, {1000, 180}, 140, kBrown, true);
    Label(canvas, "Tagline", "Build every order before the clock runs out!", kTop, {0, -580},
          {960, 80}, 44, kBrown);
    ImageNode(canvas, "Logo", "UI/logo-burger", kCenter, {0, 90}, {600, 500})
        .GetComponent<engine::Image>()
        ->raycastTarget = false;

    engine::Ref<game::UIManager> uiRef(&ui);
    auto& play = ButtonNode(canvas, "LevelNextStart", "UI/button", kCenter, {0, -300}, {560, 190},
                            kGreen, [uiRef] { uiRef->LevelNextStart(); });
    Node& playNode = play.node();
    ImageNode(playNode, "Icon", "UI/play", kLeft, {100, 8}, {96, 96})
        .GetComponent<engine::Image>()
        ->raycastTarget = false;
    Label(playNode, "Label", "PLAY", kCenter, {40, 8}, {360, 150}, 88, kWhite, true);

    Node& hint = ImageNode(canvas, "Hint", "UI/coin-panel", kBottom, {0, 170}, {900, 100});
    hint.GetComponent<engine::Image>()->raycastTarget = false;
    Label(hint, "Label", "Tap the ingredients in the right order", kCenter, {0, 0}, {860, 80}, 40,
          kCream);
}

}  // namespace scenes
