// The canvas grown to the screen's shape, and layouts anchored to its edges, its
// centre and the whole screen.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"

namespace {

using engine::CanvasScaler;
using engine::Engine;
using engine::Node;
using engine::Rect;
using engine::RectTransform;
using engine::Vec2;

struct ScreenCase {
    const char* name;
    int width, height;  // pixels
    Vec2 canvas;        // canvas units
    Vec2 screen;        // the whole screen in canvas units
};

// The canvas is the screen scaled until it covers the reference. For 720 x 1600 the width sets the
// scale, 1080 / 720 = 1.5, giving a height of 2400. For 1536 x 2048 the height sets it, 1920 /
// 2048 = 0.9375, giving a width of 1440. That is the widest canvas, 3/4 of 1920; beyond it only
// the screen size grows, as with the square's 1920.
const ScreenCase kScreens[] = {
    {"Reference", 1080, 1920, {1080, 1920}, {1080, 1920}},
    {"HalfReference", 540, 960, {1080, 1920}, {1080, 1920}},
    // Taller phones keep the reference width.
    {"Phone19_5by9", 1080, 2340, {1080, 2340}, {1080, 2340}},
    {"Phone20by9", 720, 1600, {1080, 2400}, {1080, 2400}},
    // Squatter screens keep the reference height, up to 3:4.
    {"Phone3by2", 1280, 1920, {1280, 1920}, {1280, 1920}},
    {"Tablet3by4", 1536, 2048, {1440, 1920}, {1440, 1920}},
    // Squatter still: a 3:4 column with room beside it.
    {"LandscapeWindow", 1280, 720, {1440, 1920}, {1280.0f * 1920 / 720, 1920}},
    {"Square", 1000, 1000, {1440, 1920}, {1920, 1920}},
    // A minimised window reports nothing: the reference, not a division by zero.
    {"NoSize", 0, 0, {1080, 1920}, {1080, 1920}},
};

class CanvasForScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CanvasForScreen, GrowsToTheScreensShape) {
    const ScreenCase& c = GetParam();
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    // Both sizes come from static functions of the pixel size, so these cases need no engine or
    // nodes.
    const Vec2 canvas =
        CanvasScaler::CanvasSizeFor(CanvasScaler::kReference, CanvasScaler::kMaxAspect, w, h);
    const Vec2 screen =
        CanvasScaler::ScreenSizeFor(CanvasScaler::kReference, CanvasScaler::kMaxAspect, w, h);
    EXPECT_NEAR(canvas.x, c.canvas.x, 0.01f);
    EXPECT_NEAR(canvas.y, c.canvas.y, 0.01f);
    EXPECT_NEAR(screen.x, c.screen.x, 0.01f);
    EXPECT_NEAR(screen.y, c.screen.y, 0.01f);
}

// The name becomes part of the test's name, where GoogleTest allows only letters, digits and
// underscores; hence "Phone19_5by9" without a point.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasForScreen, ::testing::ValuesIn(kScreens),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

// The size goes into the configuration so that the engine has it from the start, before any canvas
// is made.
engine::EngineConfig WithScreen(int width, int height) {
    engine::EngineConfig config;
    config.platform.screen.width = width;
    config.platform.screen.height = height;
    return config;
}

// A screen canvas with a top bar, a bottom bar, something in the middle and a shade
// over the whole screen, laid out as a scene builder does.
struct Layout {
    explicit Layout(int width, int height) : engine(WithScreen(width, height)) {
        canvas = &engine.CreateNode("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<RectTransform>();
        top = &canvas->AddChild("TopBar");
        // Anchored to both ends of the top edge, so the bar is as wide as the canvas and reaches
        // from 220 units below the edge up to it. The y axis points up.
        top->AddComponent<RectTransform>().SetEdges({0, 1}, {1, 1}, {0, -220}, {0, 0});
        bottom = &canvas->AddChild("BottomBar");
        bottom->AddComponent<RectTransform>().SetEdges({0, 0}, {1, 0}, {0, 0}, {0, 620});
        middle = &canvas->AddChild("Middle");
        // The anchor is the canvas centre, followed by the offset of the node's own centre and its
        // size. On a 1080 x 1920 canvas the left edge is 540 - 330 - 180 = 30 and the bottom 960 +
        // 400 - 210 = 1150.
        middle->AddComponent<RectTransform>().Place({0.5f, 0.5f}, {-330, 400}, {360, 420});
        shade = &canvas->AddChild("Shade");
        shade->AddComponent<RectTransform>().CoverScreen();
    }
    // Only for nodes that have a RectTransform, as all those made here do.
    Rect RectOf(const Node* n) const { return n->rectTransform()->WorldRect(); }

    Engine engine;
    Node *canvas, *top, *bottom, *middle, *shade;
};

TEST(CanvasLayout, BarsKeepToTheirEdgesAndTheMiddleToTheCentre) {
    struct Case {
        int width, height;
        float canvasW, canvasH;
    };
    // One screen of the reference shape, one taller and one squatter, so that the height and the
    // width each change on their own.
    for (const Case& c :
         {Case{540, 960, 1080, 1920}, Case{1080, 2340, 1080, 2340}, Case{1536, 2048, 1440, 1920}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Layout l(c.width, c.height);
        ExpectRect(l.RectOf(l.canvas), {0, 0, c.canvasW, c.canvasH}, "canvas");
        ExpectRect(l.RectOf(l.top), {0, c.canvasH - 220, c.canvasW, 220}, "top bar");
        ExpectRect(l.RectOf(l.bottom), {0, 0, c.canvasW, 620}, "bottom bar");
        ExpectRect(l.RectOf(l.middle),
                   {c.canvasW / 2 - 330 - 180, c.canvasH / 2 + 400 - 210, 360, 420}, "middle");
        ExpectRect(l.RectOf(l.shade), {0, 0, c.canvasW, c.canvasH}, "shade");
    }
}

TEST(CanvasLayout, ANodeCoveringTheScreenReachesBesideTheColumn) {
    Layout l(1280, 720);  // a landscape window: a 1440 x 1920 column
    // About 3413.33 units. The column sits in the middle of the screen, so the shade starts at
    // (1440 - 3413.33) / 2, about -986.67, left of the canvas's own zero.
    const float screenW = 1280.0f * 1920 / 720;
    ExpectRect(l.RectOf(l.canvas), {0, 0, 1440, 1920}, "canvas");
    ExpectRect(l.RectOf(l.shade), {(1440 - screenW) / 2, 0, screenW, 1920}, "shade");
    // Its children lay out in the whole screen.
    Node& corner = l.shade->AddChild("Corner");
    // Anchored to the top left of the shade, not of the canvas: its centre lies 50 units in from
    // both edges, so its left side meets the screen's edge and its bottom is at 1920 - 50 - 50 =
    // 1820.
    corner.AddComponent<RectTransform>().Place({0, 1}, {50, -50}, {100, 100});
    ExpectRect(l.RectOf(&corner), {(1440 - screenW) / 2, 1820, 100, 100}, "corner of the screen");
}

TEST(CanvasLayout, TheCanvasFollowsTheScreenWhenItChanges) {
    Layout l(540, 960);
    // No frame runs between the change and the check, so the rectangle must already follow the new
    // size when asked: the bar's bottom moves from 1700 to 2120.
    l.engine.Device().SetScreen({1080, 2340, {0, 0, 1080, 2340}});
    ExpectRect(l.RectOf(l.top), {0, 2340 - 220, 1080, 220}, "top bar after the change");
}

TEST(CanvasLayout, WorldCanvasesKeepTheirScaleAndCentreOnTheCanvas) {
    Engine engine(WithScreen(1080, 2340));
    Node& world = engine.CreateNode("World");
    auto& canvas = world.AddComponent<engine::Canvas>();
    canvas.screenSpace = false;
    world.AddComponent<CanvasScaler>();
    EXPECT_FLOAT_EQ(canvas.PixelsPerUnit(), 192);
    // The world's origin must land in the middle of the 1080 x 2340 canvas, at 540 and 1170, and
    // not in its corner.
    const Vec2 origin = canvas.WorldToCanvas({0, 0, 0});
    EXPECT_FLOAT_EQ(origin.x, 540);
    EXPECT_FLOAT_EQ(origin.y, 1170);
}

}  // namespace
