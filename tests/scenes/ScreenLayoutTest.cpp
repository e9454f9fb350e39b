// The real scenes laid out on screens of every shape: the bars keep to their edges,
// the play area to the centre, nothing sits on something it must not cover, and the
// backdrop covers the whole screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameFixture.h"

namespace game_test {
namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;

// Runs the game at four window sizes, measures nodes as rectangles in canvas units and compares
// them with each other and with the canvas. The fixture starts a new game for each test and size,
// Named finds a node, RectOf measures it, and Overlap and Inside judge the result. The y axis
// points up: a rectangle's y is its lower edge and y + height its upper one. Tests that need a
// level call Load before they measure; the others look at the start screen that the game opens
// with.
struct Screen {
    const char* name;
    int width, height;
};

// Sizes are window pixels, not canvas units. The names end up in test names, where a dot is not
// allowed, hence 19_5.
const Screen kScreens[] = {
    {"Phone9by16", 540, 960},
    {"Phone19_5by9", 1080, 2340},
    {"Tablet3by4", 1536, 2048},
    {"LandscapeWindow", 1280, 720},
};

// The result is relative to the node's own canvas, so only rectangles from the same canvas can be
// compared. A node that cannot be measured is reported by name.
Rect RectOf(const Node& node) {
    Rect r;
    EXPECT_TRUE(engine::CanvasRectOf(node, engine::CanvasOf(node), r)) << node.name;
    return r;
}

// The comparisons are strict, so neighbours that merely touch do not overlap: a box ending at x =
// 100 is clear of one starting there.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The margin narrows the outer box on all four sides: with an outer box from 0 to 100 and a margin
// of 40, the inner one must lie between 40 and 60. The 0.01 absorbs float rounding, so with no
// margin a shared edge still counts as inside.
bool Inside(const Rect& inner, const Rect& outer, float margin = 0) {
    return inner.x >= outer.x + margin - 0.01f && inner.y >= outer.y + margin - 0.01f &&
           inner.x + inner.width <= outer.x + outer.width - margin + 0.01f &&
           inner.y + inner.height <= outer.y + outer.height - margin + 0.01f;
}

std::string Show(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.width) +
           " x " + std::to_string(r.height) + ")";
}

class ScreenLayout : public ::testing::TestWithParam<Screen> {
  protected:
    ScreenLayout() : game(data.Path(), {GetParam().width, GetParam().height, {}}) {}

    // Compares a single node name, not a path of names. The search goes depth first through the
    // roots in order, so when a name occurs more than once the first one met is returned.
    Node& Named(const std::string& path) {
        Rect rect;
        Node* found = nullptr;
        // Inactive panels count too: their layout is fixed when they open.
        game.World().ForEachRoot([&](Node& root) {
            // The walk over the roots goes on after a hit, so later roots have to return at once
            // or they would replace the node found.
            if (found) return;
            // A lambda cannot call itself by name, so it receives itself as an argument.
            auto search = [&](auto& self, Node& n) -> void {
                if (found) return;
                if (n.name == path) {
                    found = &n;
                    return;
                }
                for (int i = 0; i < n.ChildCount(); ++i) self(self, *n.Child(i));
            };
            search(search, root);
        });
        if (!found) ADD_FAILURE() << "no node " << path;
        return *found;
    }
    Vec2 CanvasSize() { return engine::CanvasOf(Named("Canvas"))->Size(); }
    // Starts at 0, 0, the lower left corner, which lets Inside compare it directly with what
    // RectOf returns.
    Rect CanvasRect() {
        const Vec2 s = CanvasSize();
        return {0, 0, s.x, s.y};
    }

    // Declared before the game because members are built in this order: the folder must exist when
    // the game takes its path, and it is removed only after the game is gone.
    progress_test::TempFolder data;
    GameRun game;
};

TEST_P(ScreenLayout, TheLevelBarsKeepToTheEdgesAndThePlayAreaToTheCentre) {
    for (int scene = 1; scene <= 8; ++scene) {
        SCOPED_TRACE("level screen " + std::to_string(scene));
        game.Load(scene);
        // Measured again for each screen, after its Load.
        const Rect canvas = CanvasRect();
        const Vec2 centre = canvas.Center();

        const Rect restart = RectOf(Named("RestartPanel")), clock = RectOf(Named("Clock"));
        const Rect timer = RectOf(Named("Timer")), coins = RectOf(Named("CoinPanel"));
        // The distance from the canvas's top to the bar's upper edge, the same on every screen
        // shape.
        EXPECT_NEAR(canvas.height - (restart.y + restart.height), 35, 0.5f)
            << "the top bar hangs from the top edge";
        for (const Rect& r : {restart, clock, timer, coins})
            EXPECT_TRUE(Inside(r, canvas)) << Show(r);
        EXPECT_FALSE(Overlap(restart, clock));
        EXPECT_FALSE(Overlap(timer, coins)) << "the coins do not cover the timer's end";

        const Rect panel = RectOf(*game.Ui().ingredients.node);
        EXPECT_NEAR(panel.y, 150, 0.5f) << "the ingredient panel stands on the bottom edge";
        EXPECT_TRUE(Inside(panel, canvas));

        // The play area keeps its place relative to the centre: as on the 9:16 reference.
        const Rect customer = RectOf(Named("Customer"));
        // The customer's middle must lie 330 units left of the canvas's centre and 960 - 580 = 380
        // above it, however wide or tall the canvas is.
        EXPECT_NEAR(customer.Center().x - centre.x, -330, 0.5f);
        EXPECT_NEAR(customer.Center().y - centre.y, 960 - 580, 0.5f);
        const Rect sign = RectOf(*game.Ui().startPanel), ticket = RectOf(Named("OrderCard"));
        EXPECT_FALSE(Overlap(sign, ticket)) << "the level's name is clear of the ticket";
        EXPECT_TRUE(Inside(sign, canvas));
        EXPECT_LT(restart.y - (sign.y + sign.height), 400) << "and close under the top bar";
        // Compares the ticket's lower edge with the panel's upper one.
        EXPECT_GT(ticket.y, panel.y + panel.height) << "the ticket stays above the ingredients";
    }
}

TEST_P(ScreenLayout, TheTicketsRowsStayAboveItsTornEdge) {
    for (int scene = 1; scene <= 8; ++scene) {
        SCOPED_TRACE("level screen " + std::to_string(scene));
        game.Load(scene);
        const Rect card = RectOf(Named("Card"));
        // The dashed line runs 60 units above the ticket's bottom edge.
        const float dashes = card.y + card.height * 60 / 700;
        Node& rows = *game.Ui().ticket.list;
        // Without a row, the next line would ask for child -1.
        ASSERT_GT(rows.ChildCount(), 0);
        const Rect last = RectOf(*rows.Child(rows.ChildCount() - 1));
        EXPECT_GT(last.y, dashes) << "row " << rows.ChildCount() << " at " << Show(last);
        // Only neighbours are compared, and a single row leaves nothing to compare.
        for (int i = 0; i + 1 < rows.ChildCount(); ++i)
            EXPECT_FALSE(Overlap(RectOf(*rows.Child(i)), RectOf(*rows.Child(i + 1))))
                << "rows " << i + 1;
        // The mistake sign leaves the picture readable: no part's middle under it.
        Node& picture = *game.Ui().menuImages;
        // The sign is taken as the picture's last child and the dish's parts as its first ones, so
        // changing the order of the children breaks this check.
        const Rect sign = RectOf(*picture.Child(picture.ChildCount() - 1));
        for (int i = 0; i < game.Items().nodes.main->ChildCount(); ++i)
            EXPECT_FALSE(sign.Contains(RectOf(*picture.Child(i)).Center()))
                << picture.Child(i)->name;
    }
}

TEST_P(ScreenLayout, TheFingerPointsAtAButtonWithoutCoveringItsLabel) {
    game.Load(1);
    for (int i = 0; i < game.Ui().ingredients.node->ChildCount(); ++i) {
        Node& button = *game.Ui().ingredients.node->Child(i);
        const Rect finger = RectOf(*button.Find("Finger")), label = RectOf(*button.Find("Label"));
        EXPECT_FALSE(Overlap(finger, label)) << button.name;
        // The upper end of the finger may reach less than 10 units above the button's lower edge.
        EXPECT_LT(finger.y + finger.height, RectOf(button).y + 10)
            << button.name << ": its tip at the lower edge";
    }
}

TEST_P(ScreenLayout, ResultCardsHoldTheirButtonsAndLeaveTheCustomersFace) {
    game.Load(2);
    // This is the whole customer, not the face alone. Below, the card's top must stay under the
    // lowest 30 percent of it: for a customer at y = 1000 and 500 tall, under 1150.
    const Rect face = RectOf(Named("Customer"));
    for (Node* panel : {game.Ui().complete.panel.Get(), game.Ui().levelFailedPanel.Get()}) {
        SCOPED_TRACE(panel->name);
        Node& card = *panel->FindDeep("Card");
        const Rect cardRect = RectOf(card);
        EXPECT_TRUE(Inside(cardRect, CanvasRect()));
        for (int i = 0; i < card.ChildCount(); ++i) {
            Node& child = *card.Child(i);
            // Only the card's direct children that are buttons need the margin; other children are
            // skipped.
            if (!child.GetComponent<engine::Button>()) continue;
            // Inside the card's rim, about 30 units wide, with room to spare.
            EXPECT_TRUE(Inside(RectOf(child), cardRect, 40))
                << child.name << " " << Show(RectOf(child)) << " in " << Show(cardRect);
        }
        // The customer's face is not under the card, which shows how the order went.
        EXPECT_LT(cardRect.y + cardRect.height, face.y + face.height * 0.3f)
            << "at most the shoulders";
    }
}

TEST_P(ScreenLayout, BackdropsCoverTheWholeScreen) {
    for (int scene : {0, 2}) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        game.Load(scene);
        const engine::Canvas* canvas = engine::CanvasOf(Named("Canvas"));
        const Vec2 size = canvas->Size(), screen = canvas->ScreenSize();
        const Rect diner = RectOf(Named("Diner"));
        // The backdrop is centred on the canvas, so on a wider screen it starts at a negative x:
        // with a canvas 1080 wide and a screen 1200 wide, at -60, with 60 more units past the
        // right side.
        EXPECT_NEAR(diner.x, (size.x - screen.x) / 2, 0.5f);
        EXPECT_NEAR(diner.width, screen.x, 0.5f);
        EXPECT_NEAR(diner.y, 0, 0.5f);
        EXPECT_NEAR(diner.height, screen.y, 0.5f);
        // The screen's shape, as wide as the window's proportions say.
        EXPECT_NEAR(screen.x / screen.y,
                    static_cast<float>(GetParam().width) / static_cast<float>(GetParam().height),
                    0.01f);
    }
}

TEST_P(ScreenLayout, TheStartScreensTitleTaglineAndBurgerKeepApart) {
    const Rect title = RectOf(Named("Title")), tagline = RectOf(Named("Tagline")),
               logo = RectOf(Named("Logo"));
    const Rect lamp = RectOf(Named("LampLeft")), coins = RectOf(Named("CoinPanel"));
    EXPECT_FALSE(Overlap(title, tagline));
    EXPECT_FALSE(Overlap(tagline, logo));
    EXPECT_FALSE(Overlap(lamp, title)) << "the lamps hang above the title";
    EXPECT_FALSE(Overlap(coins, title));
    EXPECT_TRUE(Inside(coins, CanvasRect()));
}

TEST_P(ScreenLayout, TheShopButtonSitsBelowPlayClearOfTheHint) {
    const Rect shop = RectOf(*game.Ui().shopButton), play = RectOf(Named("LevelNextStart"));
    const Rect hint = RectOf(Named("Hint"));
    EXPECT_TRUE(Inside(shop, CanvasRect())) << Show(shop);
    EXPECT_LT(shop.y + shop.height, play.y) << "below PLAY";
    EXPECT_FALSE(Overlap(shop, hint)) << Show(shop) << " " << Show(hint);
    // The same smallest size that the shop panels' buttons are held to below.
    EXPECT_GE(shop.height, 140);
}

// Every control of the shops' panels is a finger's size and inside its card, no two of
// them overlap, and the cards keep to the screen.
TEST_P(ScreenLayout, TheShopPanelsHoldTheirControlsInsideTheirCards) {
    game::UIManager& ui = game.Ui();
    for (Node* panel : {ui.shopPanelNew.Get(), ui.getMorePanel.Get(), ui.shopPanel.Get()}) {
        SCOPED_TRACE(panel->name);
        // Only the active buttons are measured below, so the panel has to be open first.
        panel->SetActive(true);  // the upgrade shop builds its grid when it first opens
        game.Wait(0.5);
        Node& card = *panel->FindDeep("Card");
        const Rect cardRect = RectOf(card);
        EXPECT_TRUE(Inside(cardRect, CanvasRect())) << Show(cardRect);
        std::vector<engine::Button*> buttons;
        card.GetComponentsInChildren(buttons);
        std::vector<Node*> shown;
        // Hidden buttons are left out, since they may share a place with one that is shown.
        for (engine::Button* b : buttons)
            if (b->node().ActiveInHierarchy()) shown.push_back(&b->node());
        // Without this, a card with no visible button would pass, as the loop below would check
        // nothing.
        EXPECT_FALSE(shown.empty());
        for (size_t i = 0; i < shown.size(); ++i) {
            const Rect r = RectOf(*shown[i]);
            EXPECT_GE(std::min(r.width, r.height), 140) << shown[i]->name;
            EXPECT_TRUE(Inside(r, cardRect, 25)) << shown[i]->name << " " << Show(r);
            // Starting at i + 1 compares each pair once: four buttons make six pairs.
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(Overlap(r, RectOf(*shown[j])))
                    << shown[i]->name << " and " << shown[j]->name;
        }
        // Closed again so that the next panel is measured without this one open.
        panel->SetActive(false);
    }
}

TEST_P(ScreenLayout, AnOffersPictureNameAndPriceKeepApartInsideItsCell) {
    Node& items = *game.Ui().shopPanelNew->FindDeep("Items");
    // Stops the test on another count.
    ASSERT_EQ(items.ChildCount(), 9);
    for (int i = 0; i < items.ChildCount(); ++i) {
        Node& cell = *items.Child(i);
        SCOPED_TRACE(cell.name);
        const Rect box = RectOf(cell);
        const Rect picture = RectOf(*cell.Find("Picture")), name = RectOf(*cell.Find("Name"));
        // The lock is found by position, as the cell's third child, so a child put in before it
        // would be measured in its place.
        const Rect buy = RectOf(*cell.Find("BuyItem")), lock = RectOf(*cell.Child(2));
        for (const Rect& r : {picture, name, buy, lock}) EXPECT_TRUE(Inside(r, box)) << Show(r);
        EXPECT_FALSE(Overlap(picture, name));
        EXPECT_FALSE(Overlap(name, buy));
        EXPECT_FALSE(Overlap(lock, name));
        // The lock covers the owned mark, which a purchase uncovers.
        EXPECT_TRUE(Inside(RectOf(*cell.FindDeep("Owned")), lock));
        for (int j = i + 1; j < items.ChildCount(); ++j)
            EXPECT_FALSE(Overlap(box, RectOf(*items.Child(j)))) << items.Child(j)->name;
    }
}

TEST_P(ScreenLayout, TheUpgradeShopsGridFitsItsScrollViewBesideThePageButtons) {
    Node& panel = *game.Ui().getMorePanel;
    panel.SetActive(true);
    game.Wait(0.5);
    const Rect view = RectOf(*panel.FindDeep("ScrollSnap"));
    // The items are named "0" to "8" and are looked up under the holder's first child.
    for (int no = 0; no < 9; ++no) {
        const Rect item =
            RectOf(*panel.FindDeep("PanelHolder")->Child(0)->Find(std::to_string(no)));
        EXPECT_TRUE(Inside(item, view)) << no << " " << Show(item);
    }
    for (const char* name : {"PreviousScreen", "NextScreen", "purchaseItemCallBack", "ItemPreview",
                             "PageIcons", "Coins", "Hint"})
        EXPECT_FALSE(Overlap(RectOf(*panel.FindDeep(name)), view)) << name;
    const Rect preview = RectOf(*panel.FindDeep("ItemPreview"));
    EXPECT_FALSE(Overlap(preview, RectOf(*panel.FindDeep("Coins"))));
    EXPECT_FALSE(Overlap(preview, RectOf(*panel.FindDeep("Hint"))));
}

// Runs every test above once for each screen, with names such as
// Screens/ScreenLayout.BackdropsCoverTheWholeScreen/Phone9by16. A new entry in kScreens is picked
// up without a change here.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout, ::testing::ValuesIn(kScreens),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace game_test
