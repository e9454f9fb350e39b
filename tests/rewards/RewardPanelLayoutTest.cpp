// The reward panel laid out on screens of every shape: its button on the counter clear
// of PLAY and the hint, the card on the screen, the board on its tray, the rows under it
// apart from the board and from each other, and every control big enough for a finger.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rewards/RewardPanelFixture.h"

namespace rewards_test {
namespace {

using engine::Rect;

struct Screen {
    const char* name;
    int width, height;
};

const Screen kScreens[] = {
    {"Phone9by16", 540, 960},
    {"Phone19_5by9", 1080, 2340},
    {"Tablet3by4", 1536, 2048},
    {"LandscapeWindow", 1280, 720},
};

Rect RectOf(const Node& node) {
    Rect r;
    EXPECT_TRUE(engine::CanvasRectOf(node, engine::CanvasOf(node), r)) << node.name;
    return r;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool Inside(const Rect& inner, const Rect& outer, float margin = 0) {
    return inner.x >= outer.x + margin - 0.01f && inner.y >= outer.y + margin - 0.01f &&
           inner.x + inner.width <= outer.x + outer.width - margin + 0.01f &&
           inner.y + inner.height <= outer.y + outer.height - margin + 0.01f;
}

class RewardPanelLayout : public ::testing::TestWithParam<Screen> {
  protected:
    RewardPanelLayout() : game(data.Path(), {GetParam().width, GetParam().height, {}}) {}

    Node& Named(const std::string& name) {
        Node* found = nullptr;
        game.World().ForEachRoot([&](Node& root) {
            if (!found) found = root.name == name ? &root : root.FindDeep(name);
        });
        if (!found) ADD_FAILURE() << "no node " << name;
        return *found;
    }
    Rect CanvasRect() {
        const engine::Vec2 s = engine::CanvasOf(Named("Canvas"))->Size();
        return {0, 0, s.x, s.y};
    }

    progress_test::TempFolder data;
    game_test::GameRun game;
};

TEST_P(RewardPanelLayout, TheButtonSitsOnTheCounterClearOfPlayAndTheHint) {
    const Rect open = RectOf(Named("OpenRewardPanel"));
    EXPECT_TRUE(Inside(open, CanvasRect()));
    EXPECT_FALSE(Overlap(open, RectOf(Named("LevelNextStart"))));
    EXPECT_FALSE(Overlap(open, RectOf(Named("Hint"))));
    EXPECT_GE(open.height, 140);
}

TEST_P(RewardPanelLayout, TheCardHoldsTheBoardAndTheRowsBelowItApart) {
    game.Tap(Named("OpenRewardPanel"));
    auto& panel = *game.Find<RandomRewardPanelManager>();
    Node& cardNode = *panel.node().Find("Card");
    const Rect card = RectOf(cardNode);
    EXPECT_TRUE(Inside(card, CanvasRect()));
    const Rect board = RectOf(*cardNode.Find("Board"));
    EXPECT_TRUE(Inside(board, card, 40));
    for (const engine::Ref<Node>& slot : panel.itemBtn) {
        EXPECT_TRUE(Inside(RectOf(*slot), board, 20)) << slot->name;
        EXPECT_GE(RectOf(*slot).height, 140) << slot->name;
    }
    // The rows under the board take turns: keys and hint, the video offer, the new
    // board button; none of them reaches the board, the hint stays off the keys.
    std::vector<Node*> rows = {panel.KeyHolder.Get(), &panel.tapToOpen->node(),
                               panel.adWatchBtn.Get(), &panel.lblNoAd->node(),
                               panel.unlockDragonBtn.Get()};
    for (Node* row : rows) {
        EXPECT_TRUE(Inside(RectOf(*row), card, 40)) << row->name;
        EXPECT_FALSE(Overlap(RectOf(*row), board)) << row->name;
    }
    EXPECT_FALSE(Overlap(RectOf(*panel.KeyHolder), RectOf(panel.tapToOpen->node())));
    for (Node* button : {panel.adWatchBtn.Get(), panel.unlockDragonBtn.Get(), panel.crossBtn.Get()})
        EXPECT_GE(RectOf(*button).height, 140) << button->name;
    // The counter and the best reward above the board, the close button on the card's
    // corner and on the screen.
    EXPECT_FALSE(Overlap(RectOf(*cardNode.Find("CoinCounter")), board));
    EXPECT_FALSE(Overlap(RectOf(*cardNode.Find("Reward")), board));
    EXPECT_FALSE(Overlap(RectOf(*cardNode.Find("Reward")), RectOf(*cardNode.Find("CoinCounter"))));
    EXPECT_TRUE(Inside(RectOf(*panel.crossBtn), CanvasRect()));
}

INSTANTIATE_TEST_SUITE_P(Screens, RewardPanelLayout, ::testing::ValuesIn(kScreens),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace rewards_test
