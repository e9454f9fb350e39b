// A level played while the screen changes shape (a resized window, a turned phone, the
// page's size): the order picture keeps to its layout, and the finished order slides
// out of sight whatever the shape.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameFixture.h"

namespace game_test {
namespace {

engine::ScreenInfo Screen(int width, int height) {
    return {width, height, {0, 0, static_cast<float>(width), static_cast<float>(height)}};
}

TEST_F(GameTest, TheOrderPictureFollowsTheLayoutWhenTheScreenChangesMidLevel) {
    game.Load(2);
    game::UIManager& ui = game.Ui();
    engine::Node& picture = *ui.menuImages;
    std::vector<engine::Vec3> resting;
    for (int i = 0; i < picture.ChildCount(); ++i)
        resting.push_back(picture.Child(i)->LocalPosition());
    const engine::Vec3 worldBefore = picture.Child(0)->Position();

    game.TapIngredient("bun bottom");
    game.TapIngredient("patty");  // the second element glides onto the first
    ASSERT_TRUE(ui.moveImage);
    game.World().Device().SetScreen(Screen(1080, 2400));  // a taller screen
    game.Wait(1);
    ASSERT_NE(picture.Child(0)->Position().y, worldBefore.y) << "the picture moved on screen";
    const engine::Vec3 below = picture.Child(0)->Position(), moved = picture.Child(1)->Position();
    EXPECT_NEAR(moved.x, below.x, 1e-3);
    EXPECT_NEAR(moved.y, below.y + 12, 1e-3) << "stacked on the element below, where it is now";

    // A mistake puts every element back in its place in the new layout.
    game.World().Device().SetScreen(Screen(1280, 720));
    game.TapIngredient("tomato");  // not in this order
    ASSERT_EQ(game.Items().order.PartsPlaced(), 0);
    for (int i = 0; i < picture.ChildCount(); ++i) {
        const engine::Vec3 p = picture.Child(i)->LocalPosition();
        EXPECT_NEAR(p.x, resting[static_cast<size_t>(i)].x, 1e-3) << picture.Child(i)->name;
        EXPECT_NEAR(p.y, resting[static_cast<size_t>(i)].y, 1e-3) << picture.Child(i)->name;
    }
}

// Every picture of the order (plate, parts, side items) lies left of the screen's left edge.
void ExpectOutOfSight(GameRun& game, const std::string& shape) {
    game::ItemManager& items = game.Items();
    const engine::Canvas* canvas = engine::CanvasOf(items.node());
    ASSERT_TRUE(canvas);
    const float screenLeft = canvas->Size().x / 2 - canvas->ScreenSize().x / 2;
    std::vector<engine::Image*> images;
    items.node().GetComponentsInChildren(images);
    ASSERT_FALSE(images.empty());
    for (engine::Image* image : images) {
        if (!image->node().ActiveInHierarchy()) continue;
        engine::Rect r;
        ASSERT_TRUE(engine::CanvasRectOf(image->node(), canvas, r));
        EXPECT_LT(r.x + r.width, screenLeft) << image->node().name << " at " << shape;
    }
}

TEST(OrderSlideOut, TheFinishedOrderEndsOutOfSightAtEveryScreenShape) {
    const std::vector<std::string> level3 = {"bun bottom", "patty",        "cheese", "tomato",
                                             "bun top",    "drink yellow", "fries"};
    struct Shape {
        int width, height;
    };
    for (Shape shape : {Shape{1080, 1920}, Shape{1080, 2400}, Shape{1536, 2048}, Shape{1280, 720},
                        Shape{2560, 720}}) {
        const std::string name = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        SCOPED_TRACE(name);
        progress_test::TempFolder data;
        GameRun game(data.Path(), Screen(shape.width, shape.height));
        game.Load(3);
        for (const std::string& part : level3) game.TapIngredient(part);
        ASSERT_TRUE(game.LevelOver());
        game.Wait(4.6);  // the slide ends 4.5 s after the last tap
        ExpectOutOfSight(game, name);
        // Widened after the slide, the screen shows no more of the order.
        game.World().Device().SetScreen(Screen(shape.width * 3, shape.height));
        game.Wait(0.1);
        ExpectOutOfSight(game, name + " widened");
    }
}

}  // namespace
}  // namespace game_test
