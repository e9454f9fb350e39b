// Layout of user-interface nodes under a 1080x1920 screen canvas.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Rect;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;

// Places nodes under a canvas and compares their world rectangles and positions with numbers
// worked out by hand. Rectangles are given as left, bottom, width and height, with y pointing up,
// and are compared within a small tolerance because they come from float arithmetic. The fixture
// supplies the canvas, and each test hangs its own nodes below it. Several tests change a parent
// and read again without running a frame, so the layout must be up to date on each read.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
}

struct EngineScreenCanvas : ::testing::Test {
    Engine engine;
    Node* canvas = nullptr;
    void SetUp() override {
        canvas = &engine.CreateNode("Canvas");
        canvas->AddComponent<engine::Canvas>();
        // No resolution is set here, so the tests rely on the scaler's default of 1080x1920.
        canvas->AddComponent<engine::CanvasScaler>();
        canvas->AddComponent<RectTransform>();
    }
};

TEST_F(EngineScreenCanvas, RootSpansTheReferenceResolutionFromTheBottomLeft) {
    ExpectRect(canvas->rectTransform()->WorldRect(), {0, 0, 1080, 1920}, "canvas");
    // The position of a node with a rectangle is its pivot point, here the centre, and not the
    // bottom-left corner.
    EXPECT_EQ(canvas->Position(), (Vec3{540, 960, 0}));
}

TEST_F(EngineScreenCanvas, AnchorsPivotAndSizeGiveTheWorldRect) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect expected;
    };
    // On each axis the size is parent size * (anchorMax - anchorMin) + size, and the low edge is
    // parent size * anchorMin + position - pivot * size, where size is the case's own value. For
    // the inset corner, x = 1080 - 10 - 200 = 870. For the negative delta, x = 0 - 0.5 * -40 = 20
    // and the width is 1080 - 40 = 1040.
    const std::vector<Case> cases = {
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {440, 910, 200, 100}},
        {"top-right corner, inset",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {200, 100},
         {870, 1810, 200, 100}},
        {"top centre, pivot at its top",
         {0.5f, 1},
         {0.5f, 1},
         {0.5f, 1},
         {0, -63},
         {1080, 140},
         {0, 1717, 1080, 140}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
        {"stretch with a negative size delta",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -100},
         {20, 50, 1040, 1820}},
        {"horizontal stretch at the bottom",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 30},
         {-100, 200},
         {50, 30, 980, 200}},
        {"stretch with an offset pivot",
         {0, 0},
         {1, 1},
         {0, 0},
         {15, 25},
         {-30, -50},
         {15, 25, 1050, 1870}},
    };
    for (const Case& c : cases) {
        Node& n = canvas->AddChild(c.name);
        RectTransform& rt = n.AddComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.sizeDelta = c.size;
        rt.SetAnchoredPosition(c.position);
        ExpectRect(rt.WorldRect(), c.expected, c.name);
    }
}

TEST_F(EngineScreenCanvas, StretchMarginsAndStretchedChildrenFollowTheirParent) {
    Node& panel = canvas->AddChild("Panel");
    RectTransform& prt = panel.AddComponent<RectTransform>();
    prt.Place({0.5f, 0.5f}, {100, -200}, {500, 400});
    Node& fill = panel.AddChild("Fill");
    RectTransform& frt = fill.AddComponent<RectTransform>();
    // The margins are left, bottom, right and top: x = 390 + 10, y = 560 + 20, width = 500 - 10 -
    // 30 = 460 and height = 400 - 20 - 40 = 340.
    frt.Stretch(10, 20, 30, 40);
    Node& corner = panel.AddChild("Corner");
    RectTransform& crt = corner.AddComponent<RectTransform>();
    crt.Place({1, 1}, {0, 0}, {50, 50});
    // Place leaves the pivot at the centre, which would put half of the node outside the panel.
    // With the pivot at the top right it ends at the panel's corner: 890 - 50 = 840 and 960 - 50 =
    // 910.
    crt.pivot = {1, 1};

    // Panel: centre (640, 760), 500x400 -> 390..890 x 560..960.
    ExpectRect(prt.WorldRect(), {390, 560, 500, 400}, "panel");
    ExpectRect(frt.WorldRect(), {400, 580, 460, 340}, "fill");
    ExpectRect(crt.WorldRect(), {840, 910, 50, 50}, "corner");

    // The parent grows (a safe-area fit): the stretched child and the anchored corner follow.
    prt.sizeDelta = {700, 1000};
    // The panel grows around its fixed pivot (640, 760): 640 - 350 = 290 and 760 - 500 = 260.
    ExpectRect(prt.WorldRect(), {290, 260, 700, 1000}, "panel grown");
    ExpectRect(frt.WorldRect(), {300, 280, 660, 940}, "fill grown");
    ExpectRect(crt.WorldRect(), {940, 1210, 50, 50}, "corner grown");

    // A scaled parent scales the child rectangles with it.
    panel.SetLocalScale({2, 2, 1});
    // Scaling also works around the pivot: 640 - 2 * 350 = -60 and 760 - 2 * 500 = -240.
    ExpectRect(prt.WorldRect(), {-60, -240, 1400, 2000}, "panel scaled");
    // The margins are scaled too, so the left one of 10 becomes 20: -60 + 20 = -40.
    ExpectRect(frt.WorldRect(), {-40, -200, 1320, 1880}, "fill scaled");
}

TEST_F(EngineScreenCanvas, LocalAndWorldPositionsRoundTrip) {
    Node& panel = canvas->AddChild("Panel");
    panel.AddComponent<RectTransform>().Place({0.25f, 0.75f}, {30, -40}, {300, 300});
    // Different scales for x and y expose a conversion that mixes up the axes or multiplies where
    // it should divide.
    panel.SetLocalScale({2, 0.5f, 1});
    Node& item = panel.AddChild("Item");
    RectTransform& irt = item.AddComponent<RectTransform>();
    // Anchored at the panel's corner and not at its pivot, so the local and the anchored position
    // of the item are different numbers.
    irt.Place({0, 0}, {0, 0}, {50, 50});

    const std::vector<Vec3> points = {{0, 0, 0}, {540, 960, 0}, {123.5f, 1777, 0}, {-50, 3000, 0}};
    for (Vec3 world : points) {
        // The panel's pivot is at (270 + 30, 1440 - 40) = (300, 1400), so world (540, 960) becomes
        // local (240 / 2, -440 / 0.5) = (120, -880). Points outside the panel or the screen
        // convert in the same way.
        item.SetPosition(world);
        Vec3 back = item.Position();
        EXPECT_NEAR(back.x, world.x, 1e-2f);
        EXPECT_NEAR(back.y, world.y, 1e-2f);
        Vec3 local = item.LocalPosition();
        // Writing back the value just read must not move the item.
        item.SetLocalPosition(local);
        EXPECT_NEAR(item.Position().x, world.x, 1e-2f);
        // The local position is the parent's inverse transform of the world position.
        Vec3 viaParent = panel.InverseTransformPoint(world);
        EXPECT_NEAR(local.x, viaParent.x, 1e-2f);
        EXPECT_NEAR(local.y, viaParent.y, 1e-2f);
    }
    // Setting a local position moves the anchored position by the same amount.
    Vec3 before = item.LocalPosition();
    Vec2 anchored = irt.AnchoredPosition();
    // The anchors stay where they are, so a local step of (10, -5) changes the anchored position
    // by the same step.
    item.SetLocalPosition(before + Vec3{10, -5, 0});
    EXPECT_NEAR(irt.AnchoredPosition().x, anchored.x + 10, 1e-3f);
    EXPECT_NEAR(irt.AnchoredPosition().y, anchored.y - 5, 1e-3f);

    // A node without a rect, under a rotated parent, round-trips too.
    Node& spinner = engine.CreateNode("Spinner");
    spinner.SetLocalPosition({5, 5, 0});
    spinner.SetLocalEulerAngles({0, 0, 90});
    spinner.SetLocalScale({2, 2, 2});
    Node& arm = spinner.AddChild("Arm");
    arm.SetLocalPosition({1, 0, 0});
    EXPECT_NEAR(arm.Position().x, 5, 1e-4f);
    // The arm's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by (5, 5),
    // which gives (5, 7).
    EXPECT_NEAR(arm.Position().y, 7, 1e-4f);
    // Going back, the offset (-4, -3) is turned to (-3, 4) and halved, so the arm's local position
    // becomes (-1.5, 2).
    arm.SetPosition({1, 2, 0});
    EXPECT_NEAR(arm.Position().x, 1, 1e-4f);
    EXPECT_NEAR(arm.Position().y, 2, 1e-4f);
}

TEST_F(EngineScreenCanvas, ReferenceResolutionComesFromTheScaler) {
    // A plain field is written after the canvas has been set up, so the root's size must be taken
    // from the scaler when it is read, not stored at creation.
    canvas->GetComponent<engine::CanvasScaler>()->referenceResolution = {720, 1280};
    ExpectRect(canvas->rectTransform()->WorldRect(), {0, 0, 720, 1280}, "canvas");
    Node& n = canvas->AddChild("Full");
    // Without arguments the margins are zero, so the child shows whether the new size reaches the
    // nodes below the root.
    n.AddComponent<RectTransform>().Stretch();
    ExpectRect(n.rectTransform()->WorldRect(), {0, 0, 720, 1280}, "stretched");
}

}  // namespace
