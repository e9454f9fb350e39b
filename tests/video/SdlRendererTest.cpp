#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <variant>

#include "platform/core/Log.h"
#include "platform/video/sdl/SdlRenderer.h"
#include "storage/StorageTestSupport.h"
#include "video/VideoTestSupport.h"

namespace video {
namespace {

using test::Image;
using test::Pixel;
using test::TempDir;

const RGBA kBackground{0.2f, 0.4f, 0.6f, 1};
const RGBA kBarsColor{0.0f, 0.2f, 0.0f, 1};
const Pixel kBg = test::ToPixel(kBackground);
const Pixel kBars = test::ToPixel(kBarsColor);
const Pixel kRed{255, 0, 0};
const Pixel kBlue{0, 0, 255};
const Pixel kHalfWhiteOverBg{153, 178, 204};

// Drawing tests run on the software renderer and on whatever the machine's
// default is under the offscreen driver (a GL renderer where EGL is there), as
// the two take different paths for rotation and geometry.
class SdlRendererTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { test::UseOffscreenDriver(); }

    std::unique_ptr<SdlRenderer> Open(int w, int h) {
        SdlOptions o;
        o.windowWidth = w;
        o.windowHeight = h;
        o.pacing = false;
        o.softwareOnly = GetParam();
        o.softwareGl = true;  // the GL's own paths, even where the processor draws it
        o.letterboxColor = kBarsColor;
        std::string error;
        auto r = SdlRenderer::Create(o, error);
        EXPECT_NE(r, nullptr) << error;
        return r;
    }

    std::unique_ptr<Image> Shot(SdlRenderer& r) {
        const std::string file = dir_.File("shot" + std::to_string(shots_++) + ".png");
        std::string error;
        EXPECT_TRUE(r.Screenshot(file, error)) << error;
        auto image = std::make_unique<Image>(file);
        EXPECT_TRUE(image->Loaded()) << file;
        return image;
    }

    // The pixel under a point given in the rect's own terms (0..1, v up).
    static Pixel At(const Image& image, const SdlRenderer& r, const RectF& rect, float u, float v) {
        const PointF p = r.Mapping().ToWindow(rect.x + u * rect.w, rect.y + v * rect.h);
        return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    TempDir dir_;
    int shots_ = 0;
};

struct Probe {
    int x, y;
    Pixel expected;
};

TEST_P(SdlRendererTest, FlatRectsLandWhereTheFittedCanvasPutsThem) {
    struct Case {
        int w, h;
        std::vector<Probe> probes;  // window pixels, worked out by hand
    };
    // Red fills the canvas's bottom-left quarter, half-transparent white its
    // top-right quarter; a red row and a red column run past the canvas edges and on
    // into the room beside it, as a backdrop does. Where nothing is drawn that room
    // keeps the letterbox colour.
    const Case cases[] = {
        // Bars left and right: the canvas spans x 46.9..553.1.
        {600,
         900,
         {{60, 880, kRed},
          {290, 460, kRed},
          {310, 460, kBg},
          {60, 440, kBg},
          {400, 200, kHalfWhiteOverBg},
          {20, 450, kBars},
          {590, 450, kBars},
          {550, 100, kHalfWhiteOverBg},
          {557, 100, kBars},
          {20, 410, kRed},
          {300, 410, kRed},
          {590, 410, kRed}}},
        // Bars above and below: the canvas spans y 155.6..1044.4.
        {500,
         1200,
         {{10, 1040, kRed},
          {240, 605, kRed},
          {260, 605, kBg},
          {10, 595, kBg},
          {400, 300, kHalfWhiteOverBg},
          {10, 150, kBars},
          {10, 1050, kBars},
          {240, 160, kBg},
          {260, 160, kHalfWhiteOverBg},
          {260, 150, kBars},
          {435, 100, kRed},
          {435, 600, kRed},
          {435, 1100, kRed},
          {400, 1100, kBars}}},
        // Exactly 9:16: no bars at all.
        {540,
         960,
         {{5, 955, kRed},
          {265, 485, kRed},
          {275, 485, kBg},
          {5, 475, kBg},
          {400, 200, kHalfWhiteOverBg},
          {0, 0, kBg},
          {539, 959, kBg}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto r = Open(c.w, c.h);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Window().Width(), c.w);
        EXPECT_EQ(r->Window().Height(), c.h);
        r->BeginFrame(kBackground);
        r->DrawSprite({"", {0, 0, 540, 960}, {1, 0, 0, 1}});
        r->DrawSprite({"", {540, 960, 540, 960}, {1, 1, 1, 0.5f}});
        // Drawn past the canvas edges.
        r->DrawSprite({"", {-300, 1000, 1700, 100}, {1, 0, 0, 1}});
        r->DrawSprite({"", {900, -300, 80, 2520}, {1, 0, 0, 1}});
        r->EndFrame();
        auto image = Shot(*r);
        ASSERT_EQ(image->Width(), c.w);
        ASSERT_EQ(image->Height(), c.h);
        for (const Probe& p : c.probes)
            EXPECT_TRUE(test::Near(image->At(p.x, p.y), p.expected))
                << "at " << p.x << "," << p.y << ": " << image->At(p.x, p.y) << " expected "
                << p.expected;
    }
}

enum class Art { Flat, White, TwoTone };

struct Sample {
    float u, v;  // in the rect, 0..1, v up
    Pixel expected;
};

struct SpriteCase {
    const char* name;
    Art art;
    SpriteDraw draw;  // path and rect are filled in
    std::vector<Sample> samples;
};

SpriteDraw With(FillMethod fill, float amount, float rotation = 0, RGBA color = {1, 0, 0, 1}) {
    SpriteDraw d;
    d.fill = fill;
    d.fillAmount = amount;
    d.rotationDeg = rotation;
    d.color = color;
    return d;
}

SpriteDraw Shaped(float rotation, float squash, bool preserveAspect) {
    SpriteDraw d;
    d.rotationDeg = rotation;
    d.squashX = squash;
    d.preserveAspect = preserveAspect;
    return d;
}

const SpriteCase kSpriteCases[] = {
    {"HorizontalFillKeepsTheLeft",
     Art::White,
     With(FillMethod::Horizontal, 0.25f),
     {{0.1f, 0.5f, kRed}, {0.2f, 0.9f, kRed}, {0.3f, 0.5f, kBg}, {0.9f, 0.5f, kBg}}},
    {"VerticalFillKeepsTheBottom",
     Art::White,
     With(FillMethod::Vertical, 0.25f),
     {{0.5f, 0.1f, kRed}, {0.9f, 0.2f, kRed}, {0.5f, 0.3f, kBg}, {0.5f, 0.9f, kBg}}},
    {"RadialQuarterIsTopRight",
     Art::White,
     With(FillMethod::Radial360, 0.25f),
     {{0.75f, 0.75f, kRed},
      {0.55f, 0.95f, kRed},
      {0.95f, 0.55f, kRed},
      {0.45f, 0.95f, kBg},
      {0.95f, 0.45f, kBg},
      {0.25f, 0.25f, kBg},
      {0.25f, 0.75f, kBg}}},
    {"RadialHalfIsTheRight",
     Art::White,
     With(FillMethod::Radial360, 0.5f),
     {{0.75f, 0.25f, kRed}, {0.75f, 0.75f, kRed}, {0.25f, 0.5f, kBg}, {0.45f, 0.1f, kBg}}},
    {"RadialThreeQuartersStopsAtNine",
     Art::White,
     With(FillMethod::Radial360, 0.75f),
     {{0.25f, 0.25f, kRed}, {0.1f, 0.45f, kRed}, {0.1f, 0.55f, kBg}, {0.25f, 0.75f, kBg}}},
    {"RadialSliver",
     Art::White,
     With(FillMethod::Radial360, 0.1f),
     {{0.55f, 0.95f, kRed}, {0.95f, 0.95f, kBg}, {0.75f, 0.25f, kBg}}},
    {"RadialTurnsWithTheSprite",
     Art::White,
     With(FillMethod::Radial360, 0.25f, 90),
     {{0.25f, 0.75f, kRed}, {0.75f, 0.75f, kBg}, {0.25f, 0.25f, kBg}}},
    {"HorizontalFillTurnedHalfWay",
     Art::White,
     With(FillMethod::Horizontal, 0.5f, 180),
     {{0.9f, 0.5f, kRed}, {0.1f, 0.5f, kBg}}},
    {"FlatRectFills",
     Art::Flat,
     With(FillMethod::Horizontal, 0.5f),
     {{0.25f, 0.5f, kRed}, {0.75f, 0.5f, kBg}}},
    {"EmptyFillDrawsNothing",
     Art::White,
     With(FillMethod::Radial360, 0),
     {{0.5f, 0.5f, kBg}, {0.75f, 0.75f, kBg}}},
    {"TintMultipliesWithAlpha",
     Art::White,
     With(FillMethod::None, 1, 0, {1, 1, 1, 0.5f}),
     {{0.5f, 0.5f, kHalfWhiteOverBg}}},
    // The two-tone picture is red on its left half, blue on its right, 2:1.
    {"StretchedByDefault",
     Art::TwoTone,
     Shaped(0, 1, false),
     {{0.25f, 0.9f, kRed}, {0.75f, 0.1f, kBlue}}},
    {"PreserveAspectLeavesBands",
     Art::TwoTone,
     Shaped(0, 1, true),
     {{0.25f, 0.5f, kRed}, {0.75f, 0.5f, kBlue}, {0.5f, 0.1f, kBg}, {0.5f, 0.9f, kBg}}},
    {"CounterClockwiseTurnPutsLeftAtTheBottom",
     Art::TwoTone,
     Shaped(90, 1, false),
     {{0.5f, 0.25f, kRed}, {0.5f, 0.75f, kBlue}}},
    {"ClockwiseTurnPutsLeftOnTop",
     Art::TwoTone,
     Shaped(-90, 1, false),
     {{0.5f, 0.25f, kBlue}, {0.5f, 0.75f, kRed}}},
    {"SquashNarrowsAboutTheCentre",
     Art::TwoTone,
     Shaped(0, 0.5f, false),
     {{0.3f, 0.5f, kRed}, {0.7f, 0.5f, kBlue}, {0.2f, 0.5f, kBg}, {0.8f, 0.5f, kBg}}},
    {"NegativeSquashMirrors",
     Art::TwoTone,
     Shaped(0, -1, false),
     {{0.25f, 0.5f, kBlue}, {0.75f, 0.5f, kRed}}},
    {"FillFollowsTheTurn",
     Art::TwoTone,
     [] {
         SpriteDraw d = Shaped(90, 1, false);
         d.fill = FillMethod::Horizontal;
         d.fillAmount = 0.5f;
         return d;
     }(),
     {{0.5f, 0.25f, kRed}, {0.5f, 0.75f, kBg}}},
};

TEST_P(SdlRendererTest, SpritesFillTurnAndSquash) {
    const std::string white = dir_.Write("white.svg", test::SolidSvg("#ffffff"));
    const std::string twoTone = dir_.Write("twotone.svg", test::TwoToneSvg(200, 100));
    // A small window keeps the many screenshots quick; the rect is 200 pixels.
    auto r = Open(270, 480);
    ASSERT_NE(r, nullptr);
    const RectF rect{140, 560, 800, 800};
    for (const SpriteCase& c : kSpriteCases) {
        SCOPED_TRACE(c.name);
        SpriteDraw d = c.draw;
        d.rect = rect;
        d.spritePath = c.art == Art::Flat ? "" : c.art == Art::White ? white : twoTone;
        r->BeginFrame(kBackground);
        r->DrawSprite(d);
        r->EndFrame();
        auto image = Shot(*r);
        for (const Sample& s : c.samples) {
            const Pixel got = At(*image, *r, rect, s.u, s.v);
            EXPECT_TRUE(test::Near(got, s.expected))
                << "at u=" << s.u << " v=" << s.v << ": " << got << " expected " << s.expected;
        }
    }
}

TEST_P(SdlRendererTest, MissingSpriteWarnsOnceAndDrawsNothing) {
    auto r = Open(540, 960);
    ASSERT_NE(r, nullptr);
    const std::string missing = dir_.File("nowhere/burger.svg");
    const RectF rect{0, 0, 1080, 1920};
    core::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        r->BeginFrame(kBackground);
        SpriteDraw d;
        d.spritePath = missing;
        d.rect = rect;
        r->DrawSprite(d);
        d.rotationDeg = 45;
        r->DrawSprite(d);
        r->EndFrame();
    }
    EXPECT_EQ(log.Count(core::LogLevel::Warning), 1);
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Warning, missing));
    auto image = Shot(*r);
    EXPECT_TRUE(test::Near(At(*image, *r, rect, 0.5f, 0.5f), kBg));
}

// Bounding box of pixels that differ from the background inside a window rect.
struct Ink {
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1, count = 0;
    bool Any() const { return count > 0; }
    float CentreX() const { return (minX + maxX) * 0.5f; }
    float CentreY() const { return (minY + maxY) * 0.5f; }
    int Height() const { return maxY - minY + 1; }
};

Ink FindInk(const Image& image, Pixel background) {
    Ink ink;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (!test::Near(image.At(x, y), background, 40)) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
                ++ink.count;
            }
    return ink;
}

TextDraw Label(const std::string& text, RectF rect, TextAlign align, float size = 60) {
    TextDraw t;
    t.runs = {{text, {0, 0, 0, 1}, false, 0}};
    t.rect = rect;
    t.fontSize = size;
    t.align = align;
    return t;
}

TEST_P(SdlRendererTest, TextAlignsInsideItsRect) {
    auto r = Open(540, 960);
    ASSERT_NE(r, nullptr);
    const RectF rect{100, 800, 880, 300};
    const PixelRect px = r->Mapping().ToWindow(rect);  // x 50..490, y 410..560
    struct Case {
        TextAlign align;
        const char* name;
    };
    for (const Case c : {Case{TextAlign::Left, "left"}, Case{TextAlign::Center, "centre"},
                         Case{TextAlign::Right, "right"}}) {
        SCOPED_TRACE(c.name);
        r->BeginFrame({1, 1, 1, 1});
        r->DrawText(Label("Hello ✓", rect, c.align));
        r->EndFrame();
        const Ink ink = FindInk(*Shot(*r), {255, 255, 255});
        ASSERT_TRUE(ink.Any());
        EXPECT_NEAR(ink.CentreY(), px.y + px.h / 2, 4);  // vertically centred
        // Glyphs have side bearings, so the ink stops a few pixels short of the edge.
        if (c.align == TextAlign::Left) {
            EXPECT_NEAR(ink.minX, px.x, 6);
        } else if (c.align == TextAlign::Right) {
            EXPECT_NEAR(ink.maxX, px.x + px.w, 8);
        } else {
            EXPECT_NEAR(ink.CentreX(), px.x + px.w / 2, 3);
        }
    }
}

TEST_P(SdlRendererTest, TextIsRasterisedForTheWindowScale) {
    // The same label in a window twice as large is twice as tall in pixels,
    // rendered at that size rather than stretched.
    int heights[2] = {0, 0};
    int i = 0;
    for (int scale : {1, 2}) {
        auto r = Open(540 * scale, 960 * scale);
        ASSERT_NE(r, nullptr);
        r->BeginFrame({1, 1, 1, 1});
        r->DrawText(Label("Burger", {0, 800, 1080, 300}, TextAlign::Center, 80));
        r->EndFrame();
        const Ink ink = FindInk(*Shot(*r), {255, 255, 255});
        ASSERT_TRUE(ink.Any());
        heights[i++] = ink.Height();
    }
    EXPECT_NEAR(heights[1], heights[0] * 2, 2);
    // At 40 pixels, from the top of "B" to the bottom of "g" is about 39 pixels.
    EXPECT_NEAR(heights[0], 39, 4);
}

TEST_P(SdlRendererTest, LongTextWrapsInsideTheRect) {
    auto r = Open(540, 960);
    ASSERT_NE(r, nullptr);
    const RectF rect{240, 700, 600, 500};
    const PixelRect px = r->Mapping().ToWindow(rect);
    r->BeginFrame({1, 1, 1, 1});
    r->DrawText(Label("Stack the bun, the patty and the cheese before the timer runs out", rect,
                      TextAlign::Left, 50));
    r->EndFrame();
    const Ink ink = FindInk(*Shot(*r), {255, 255, 255});
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.minX, px.x - 1);
    EXPECT_LE(ink.maxX, px.x + px.w + 1);
    EXPECT_GT(ink.Height(), 3 * 25);  // several lines of 25-pixel text
}

TEST_P(SdlRendererTest, ATextThatCanShrinkStaysInsideItsRect) {
    auto r = Open(540, 960);
    ASSERT_NE(r, nullptr);
    const RectF rect{340, 900, 200, 100};  // 100 x 50 pixels
    const PixelRect px = r->Mapping().ToWindow(rect);
    for (const bool shrinks : {false, true}) {
        SCOPED_TRACE(shrinks ? "shrinking" : "fixed size");
        TextDraw label = Label("1234.567K", rect, TextAlign::Center, 56);
        if (shrinks) label.minFontSize = 30;
        r->BeginFrame({1, 1, 1, 1});
        r->DrawText(label);
        r->EndFrame();
        const Ink ink = FindInk(*Shot(*r), {255, 255, 255});
        ASSERT_TRUE(ink.Any());
        const bool inside = ink.minX >= px.x - 1 && ink.maxX <= px.x + px.w + 1;
        EXPECT_EQ(inside, shrinks)
            << "ink " << ink.minX << ".." << ink.maxX << " in " << px.x << ".." << px.x + px.w;
        EXPECT_NEAR(ink.CentreX(), px.x + px.w / 2, 3);
    }
}

TEST_P(SdlRendererTest, ATiledPictureRepeatsFromTheRectsCentreAndStopsAtItsEdges) {
    // Red on the left half, blue on the right: tiles of 100 x 50 canvas units, 50 x 25
    // pixels, over a rect of 350 x 100.
    const std::string tile = dir_.Write("tile.svg", test::TwoToneSvg(200, 100));
    auto r = Open(540, 960);
    ASSERT_NE(r, nullptr);
    SpriteDraw d;
    d.spritePath = tile;
    d.rect = {365, 910, 350, 100};
    d.tileW = 100;
    d.tileH = 50;
    r->BeginFrame(kBackground);
    r->DrawSprite(d);
    r->EndFrame();
    auto image = Shot(*r);
    // One tile on the centre: red left of it, blue right; the pattern repeats every
    // 100 units both ways, and the rect's ends cut it.
    struct Column {
        float x;  // canvas units from the rect's centre
        Pixel expected;
    };
    for (const Column p : {Column{-30, kRed}, Column{30, kBlue}, Column{70, kRed},
                           Column{130, kBlue}, Column{-130, kRed}, Column{-70, kBlue},
                           Column{-165, kBlue}, Column{185, kBg}, Column{-185, kBg}}) {
        for (const float y : {925.0f, 985.0f}) {  // both rows of tiles
            const PointF at = r->Mapping().ToWindow(540 + p.x, y);
            EXPECT_TRUE(
                test::Near(image->At(static_cast<int>(at.x), static_cast<int>(at.y)), p.expected))
                << "at " << p.x << "," << y << ": "
                << image->At(static_cast<int>(at.x), static_cast<int>(at.y));
        }
    }
}

TEST_P(SdlRendererTest, TheCanvasSizeSetsTheMapping) {
    // A 19.5:9 window with the canvas the engine makes for it: no bars, one pixel a unit.
    auto r = Open(540, 1170);
    ASSERT_NE(r, nullptr);
    r->SetCanvasSize(1080, 2340);
    EXPECT_FLOAT_EQ(r->Mapping().Scale(), 0.5f);
    const PixelRect v = r->Mapping().Viewport();
    EXPECT_FLOAT_EQ(v.y, 0);
    EXPECT_FLOAT_EQ(v.h, 1170);
    r->BeginFrame(kBackground);
    r->DrawSprite({"", {0, 2240, 1080, 100}, {1, 0, 0, 1}});  // along the top edge
    r->EndFrame();
    auto image = Shot(*r);
    EXPECT_TRUE(test::Near(image->At(270, 2), kRed));
    EXPECT_TRUE(test::Near(image->At(270, 1167), kBg)) << "no bar at the bottom either";
}

// A frame that meets sprites still rasterising keeps the rest of its draws for
// later; they must still land in the order they were drawn.
TEST_P(SdlRendererTest, NewSpritesKeepTheirPlaceInTheDrawingOrder) {
    const std::string red = dir_.Write("red.svg", test::SolidSvg("#ff0000"));
    const std::string blue = dir_.Write("blue.svg", test::SolidSvg("#0000ff"));
    auto r = Open(540, 960);
    ASSERT_NE(r, nullptr);
    const RectF whole{0, 0, 1080, 1920}, middle{340, 760, 400, 400}, corner{340, 760, 100, 100};
    r->BeginFrame(kBackground);
    const RGBA opaque{1, 1, 1, 1};
    r->DrawSprite({red, middle, opaque});  // rasterised from here on
    r->EndFrame();

    r->BeginFrame(kBackground);
    r->DrawSprite({"", whole, {0, 1, 0, 1}});  // drawn at once, under everything
    r->DrawSprite({blue, whole, opaque});      // new: waits for a worker
    r->DrawSprite({red, middle, opaque});      // ready, but must stay above the blue
    r->DrawText(Label("Order", {340, 1300, 400, 200}, TextAlign::Center, 80));
    r->DrawSprite({"", corner, {0, 1, 0, 1}});  // above the red
    r->EndFrame();

    auto image = Shot(*r);
    EXPECT_TRUE(test::Near(At(*image, *r, whole, 0.1f, 0.1f), kBlue));
    EXPECT_TRUE(test::Near(At(*image, *r, middle, 0.75f, 0.75f), kRed));
    EXPECT_TRUE(test::Near(At(*image, *r, corner, 0.5f, 0.5f), {0, 255, 0}));
    const PixelRect label = r->Mapping().ToWindow({340, 1300, 400, 200});
    Ink ink;
    for (int y = static_cast<int>(label.y); y < static_cast<int>(label.y + label.h); ++y)
        for (int x = static_cast<int>(label.x); x < static_cast<int>(label.x + label.w); ++x)
            if (!test::Near(image->At(x, y), kBlue, 40)) ++ink.count;
    EXPECT_GT(ink.count, 50) << "the label is hidden under the blue";
}

// At a scene's first frame the pictures of the old scene that it does not draw are let
// go before its own are made; the ones it shares with the old scene stay, and the frame
// looks as it would have anyway.
TEST_P(SdlRendererTest, ANewScenesFirstFrameLetsGoOfThePicturesItDoesNotDraw) {
    const std::string red = dir_.Write("red.svg", test::SolidSvg("#ff0000"));
    const std::string blue = dir_.Write("blue.svg", test::SolidSvg("#0000ff"));
    const std::string green = dir_.Write("green.svg", test::SolidSvg("#00ff00"));
    auto r = Open(540, 960);
    ASSERT_NE(r, nullptr);
    const RGBA opaque{1, 1, 1, 1};
    const RectF left{100, 760, 300, 300}, right{680, 760, 300, 300};
    r->BeginFrame(kBackground);
    r->DrawSprite({red, left, opaque});
    r->DrawSprite({blue, right, opaque});
    r->EndFrame();
    ASSERT_EQ(r->SpriteTextureCount(), 2u);

    // Another frame of the same scene keeps what it does not draw.
    r->BeginFrame(kBackground);
    r->DrawSprite({red, left, opaque});
    r->EndFrame();
    EXPECT_EQ(r->SpriteTextureCount(), 2u);

    r->SceneChanged({blue, green});
    r->BeginFrame(kBackground);
    r->DrawSprite({blue, left, opaque});
    r->DrawSprite({green, right, opaque});
    r->EndFrame();
    EXPECT_EQ(r->SpriteTextureCount(), 2u) << "the red one stayed";
    auto image = Shot(*r);
    EXPECT_TRUE(test::Near(At(*image, *r, left, 0.5f, 0.5f), kBlue));
    EXPECT_TRUE(test::Near(At(*image, *r, right, 0.5f, 0.5f), {0, 255, 0}));

    // A picture let go comes back when it is drawn again.
    r->BeginFrame(kBackground);
    r->DrawSprite({red, right, opaque});
    r->EndFrame();
    image = Shot(*r);
    EXPECT_TRUE(test::Near(At(*image, *r, right, 0.5f, 0.5f), kRed));
}

// On the software renderer a picture is copied at the size it is drawn; a size that
// changes every frame keeps no copy past the frame after, a steady one keeps its own.
TEST_P(SdlRendererTest, APictureTweenedThroughSizesHoldsNoCopyOfEach) {
    const std::string red = dir_.Write("red.svg", test::SolidSvg("#ff0000"));
    auto r = Open(540, 960);
    ASSERT_NE(r, nullptr);
    const RGBA opaque{1, 1, 1, 1};
    // A small flat rect moving over the picture has it drawn again every frame.
    auto draw = [&](float side, float markerX) {
        r->BeginFrame(kBackground);
        r->DrawSprite({red, {100, 700, side, side}, opaque});
        r->DrawSprite({"", {markerX, 750, 20, 20}, {0, 0, 1, 1}});
        r->EndFrame();
    };
    const std::size_t one = GetParam() ? 1u : 0u;  // only the software renderer copies
    for (int i = 0; i < 12; ++i) {
        draw(300 + 10.0f * static_cast<float>(i), 150);
        EXPECT_LE(r->ExactCopyCount(), one) << "frame " << i;
    }
    for (int i = 0; i < 4; ++i) draw(420, 150 + 30.0f * static_cast<float>(i));
    EXPECT_EQ(r->ExactCopyCount(), one) << "the steady size keeps its copy";
    auto image = Shot(*r);
    EXPECT_TRUE(test::Near(At(*image, *r, {100, 700, 420, 420}, 0.5f, 0.5f), kRed));
}

// Start-up in two steps: a frame drawn before the renderer exists only gets the
// sprites and text ready, and the first real frame looks exactly as it does
// when the renderer is made at once.
TEST_P(SdlRendererTest, StartingInTwoStepsDrawsTheSameFirstFrame) {
    const std::string twoTone = dir_.Write("twotone.svg", test::TwoToneSvg(200, 100));
    const std::string white = dir_.Write("white.svg", test::SolidSvg("#ffffff"));
    auto frame = [&](SdlRenderer& r) {
        r.BeginFrame(kBackground);
        SpriteDraw fitted = Shaped(0, 1, true);
        fitted.spritePath = twoTone;
        fitted.rect = {100, 1000, 880, 700};
        r.DrawSprite(fitted);
        SpriteDraw tinted = With(FillMethod::Radial360, 0.6f, 30, {1, 0.5f, 0, 0.8f});
        tinted.spritePath = white;
        tinted.rect = {200, 200, 500, 500};
        r.DrawSprite(tinted);
        TextDraw label = Label("Burger ✓", {0, 800, 1080, 200}, TextAlign::Center, 70);
        label.runs[0].color = {0.9f, 0.8f, 0.1f, 1};
        r.DrawText(label);
        r.EndFrame();
    };
    SdlOptions o;
    o.windowWidth = 540;
    o.windowHeight = 960;
    o.pacing = false;
    o.softwareOnly = GetParam();
    o.softwareGl = true;
    std::string error;

    auto once = SdlRenderer::Create(o, error);
    ASSERT_NE(once, nullptr) << error;
    frame(*once);
    auto expected = Shot(*once);
    once.reset();

    OpenedWindow opened = SdlRenderer::OpenWindow(o, error);
    ASSERT_NE(opened.window, nullptr) << error;
    ASSERT_NE(opened.renderer, nullptr);
    EXPECT_EQ(opened.window->Width(), 540);  // known before the renderer
    EXPECT_EQ(opened.window->Height(), 960);
    auto* twoSteps = static_cast<SdlRenderer*>(opened.renderer.get());
    frame(*twoSteps);
    EXPECT_FALSE(twoSteps->Screenshot(dir_.File("early.png"), error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;
    ASSERT_TRUE(twoSteps->CreateRenderer(error)) << error;
    frame(*twoSteps);
    auto got = Shot(*twoSteps);

    ASSERT_EQ(got->Width(), expected->Width());
    ASSERT_EQ(got->Height(), expected->Height());
    int differing = 0;
    for (int y = 0; y < got->Height(); ++y)
        for (int x = 0; x < got->Width(); ++x)
            if (!test::Near(got->At(x, y), expected->At(x, y), 0)) ++differing;
    EXPECT_EQ(differing, 0);
}

// Only what changed is drawn again, and the picture is the one a frame drawn in full
// gives, to the pixel: each case changes one thing in a screen of every kind of draw
// (scaled, tiled, see-through, filled, turned and fitted pictures, flat rects turned,
// filled and reaching into the bars, text), over a finely striped backdrop on which a
// picture sampled one pixel off would show, in a window the canvas fills and in one
// with bars beside it.
TEST_P(SdlRendererTest, AFrameDrawsAgainOnlyWhatChangedAndLooksAsIfDrawnInFull) {
    const std::string twoTone = dir_.Write("twotone.svg", test::TwoToneSvg(200, 100));
    const std::string white = dir_.Write("white.svg", test::SolidSvg("#ffffff"));
    const std::string red = dir_.Write("red.svg", test::SolidSvg("#ff0000"));
    // Fine stripes both ways show a picture sampled one pixel off anywhere.
    std::string grid = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"97\" height=\"89\">";
    for (int i = 0; i < 97; i += 2)
        grid += "<rect x=\"" + std::to_string(i) +
                "\" y=\"0\" width=\"1\" height=\"89\" fill=\"#203040\"/>";
    for (int i = 0; i < 89; i += 3)
        grid += "<rect x=\"0\" y=\"" + std::to_string(i) +
                "\" width=\"97\" height=\"1\" fill=\"#c08020\"/>";
    const std::string stripes = dir_.Write("stripes.svg", grid + "</svg>");
    using Draw = std::variant<SpriteDraw, TextDraw>;
    auto sprite = [](const std::string& path, RectF rect, SpriteDraw d = {}) {
        d.spritePath = path;
        d.rect = rect;
        return Draw(d);
    };
    SpriteDraw tiled;
    tiled.tileW = 200;
    tiled.tileH = 100;
    const std::vector<Draw> screen = {
        sprite(stripes, {0, 0, 1080, 1920}),
        sprite(stripes, {0, 1500, 1080, 300}, tiled),
        sprite("", {100, 100, 500, 300}, With(FillMethod::None, 1, 0, {1, 1, 1, 0.5f})),
        sprite(white, {600, 200, 300, 300}, With(FillMethod::Radial360, 0.4f, 0, {0, 0.6f, 0, 1})),
        sprite(red, {200, 800, 300, 200}, Shaped(20, 1, false)),
        Draw(Label("Order 12", {0, 1200, 1080, 150}, TextAlign::Center, 70)),
        sprite(stripes, {700, 900, 300, 300}, Shaped(0, 1, true)),
        sprite(red, {100, 600, 120, 120}),
        sprite("", {300, 1300, 400, 200}, With(FillMethod::None, 1, 15, {0.9f, 0.2f, 0.1f, 0.6f})),
        sprite("", {-150.3f, 1650.4f, 400.7f, 90.2f},
               With(FillMethod::None, 1, 0, {0.1f, 0.3f, 0.9f, 1})),
        sprite("", {800, 1400, 200, 200},
               With(FillMethod::Radial360, 0.6f, 0, {0.3f, 0.9f, 0.3f, 0.7f})),
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<Draw>&)> change;
    };
    auto spriteAt = [](std::vector<Draw>& draws, size_t i) -> SpriteDraw& {
        return std::get<SpriteDraw>(draws[i]);
    };
    const Case cases[] = {
        {"a picture moves", [&](auto& d) { spriteAt(d, 7).rect.x += 37; }},
        {"a fill grows", [&](auto& d) { spriteAt(d, 3).fillAmount = 0.7f; }},
        {"a label changes", [&](auto& d) { std::get<TextDraw>(d[5]).runs[0].text = "Order 13"; }},
        {"a turned picture turns on", [&](auto& d) { spriteAt(d, 4).rotationDeg = 33; }},
        {"a fitted picture fades", [&](auto& d) { spriteAt(d, 6).color.a = 0.4f; }},
        {"a see-through rect grows", [&](auto& d) { spriteAt(d, 2).rect.w += 55; }},
        {"a pattern widens", [&](auto& d) { spriteAt(d, 1).rect.w = 700; }},
        {"the last draw goes", [&](auto& d) { d.pop_back(); }},
        {"a turned flat rect turns further", [&](auto& d) { spriteAt(d, 8).rotationDeg = 40; }},
        {"a flat rect in the bars moves", [&](auto& d) { spriteAt(d, 9).rect.y += 13.3f; }},
        {"a flat fill grows", [&](auto& d) { spriteAt(d, 10).fillAmount = 0.8f; }},
        {"a draw comes in between",
         [&](auto& d) {
             d.insert(d.begin() + 4, sprite(red, {400, 400, 90, 90}));
         }},
    };

    // Bars at the sides: the canvas spans x 46.9..553.1.
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{600, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto r = Open(w, h);
        ASSERT_NE(r, nullptr);
        const std::size_t window = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        auto draw = [&](const std::vector<Draw>& draws, RGBA clear = kBackground) {
            r->BeginFrame(clear);
            for (const Draw& d : draws) {
                if (const auto* s = std::get_if<SpriteDraw>(&d))
                    r->DrawSprite(*s);
                else
                    r->DrawText(std::get<TextDraw>(d));
            }
            r->EndFrame();
        };
        auto same = [](const Image& a, const Image& b) {
            int differing = 0;
            for (int y = 0; y < a.Height(); ++y)
                for (int x = 0; x < a.Width(); ++x)
                    if (!test::Near(a.At(x, y), b.At(x, y), 0)) ++differing;
            return differing;
        };

        draw(screen);
        EXPECT_EQ(r->RedrawnPixels(), window) << "the first frame is drawn in full";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            draw(screen);
            draw(screen);
            EXPECT_EQ(r->RedrawnPixels(), 0u) << "an unchanged frame is not drawn again";
            std::vector<Draw> changed = screen;
            c.change(changed);
            draw(changed);
            EXPECT_GT(r->RedrawnPixels(), 0u);
            EXPECT_LT(r->RedrawnPixels(), window / 2);
            auto partly = Shot(*r);
            // Another clear colour has the next frame drawn in full.
            draw(changed, {0, 0, 0, 1});
            draw(changed);
            EXPECT_EQ(r->RedrawnPixels(), window);
            auto full = Shot(*r);
            ASSERT_EQ(partly->Width(), full->Width());
            EXPECT_EQ(same(*partly, *full), 0);
        }
    }
}

// A draw with a clip shows only within it, on whole pixels, pictures, flat rects and
// text alike; what it dirties ends at its clip, so a change where the clip hides the draw
// draws nothing again, and every partly drawn frame is the one a frame drawn in full gives.
TEST_P(SdlRendererTest, AClippedDrawShowsOnlyWithinItsClipAndDirtiesOnlyThere) {
    const std::string red = dir_.Write("red.svg", test::SolidSvg("#ff0000"));
    using Draw = std::variant<SpriteDraw, TextDraw>;
    // The view: canvas x 300..700, y 800..1200 (window pixels 150..350, 360..560 at 540x960).
    const RectF view{300, 800, 400, 400};
    SpriteDraw picture;
    picture.spritePath = red;
    picture.rect = {100, 900, 400, 200};  // half of it left of the view
    picture.clip = view;
    SpriteDraw flat;
    flat.rect = {600, 700, 300, 200};  // its top-left quarter in the view
    flat.color = {0, 0, 1, 1};
    flat.clip = view;
    SpriteDraw hidden;
    hidden.rect = {800, 300, 100, 100};  // wholly outside the view
    hidden.color = {0, 1, 0, 1};
    hidden.clip = view;
    TextDraw text = Label("WWWWWWWWWWWW", {0, 1100, 1080, 90}, TextAlign::Center, 80);
    text.clip = view;
    const std::vector<Draw> screen = {Draw(picture), Draw(flat), Draw(hidden), Draw(text)};

    auto r = Open(540, 960);
    ASSERT_NE(r, nullptr);
    auto draw = [&](const std::vector<Draw>& draws, RGBA clear = kBackground) {
        r->BeginFrame(clear);
        for (const Draw& d : draws) {
            if (const auto* sprite = std::get_if<SpriteDraw>(&d))
                r->DrawSprite(*sprite);
            else
                r->DrawText(std::get<TextDraw>(d));
        }
        r->EndFrame();
    };
    draw(screen);
    auto shot = Shot(*r);
    // Within the view, and just outside it, on whole pixels.
    EXPECT_TRUE(test::Near(shot->At(151, 460), kRed)) << shot->At(151, 460);
    EXPECT_TRUE(test::Near(shot->At(149, 460), kBg)) << "the picture stops at the view";
    EXPECT_TRUE(test::Near(shot->At(349, 545), kBlue)) << shot->At(349, 545);
    EXPECT_TRUE(test::Near(shot->At(351, 545), kBg)) << "the rect stops at the view's right";
    EXPECT_TRUE(test::Near(shot->At(340, 561), kBg)) << "and at its bottom";
    EXPECT_TRUE(test::Near(shot->At(425, 785), kBg)) << "the hidden rect shows nowhere";
    // The line of text runs across the window: it shows only within the view.
    int inkInside = 0, inkOutside = 0;
    for (int y = 362; y < 410; ++y)
        for (int x = 0; x < 540; ++x)
            if (!test::Near(shot->At(x, y), kBg, 40))
                ++(x >= 150 && x < 350 ? inkInside : inkOutside);
    EXPECT_GT(inkInside, 0);
    EXPECT_EQ(inkOutside, 0);

    auto same = [](const Image& a, const Image& b) {
        int differing = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (!test::Near(a.At(x, y), b.At(x, y), 0)) ++differing;
        return differing;
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<Draw>&)> change;
        bool redraws;  // whether anything on the screen changes
    };
    auto spriteAt = [](std::vector<Draw>& draws, size_t i) -> SpriteDraw& {
        return std::get<SpriteDraw>(draws[i]);
    };
    const std::size_t window = 540u * 960u;
    const Case cases[] = {
        {"a hidden draw moves where the clip still hides it",
         [&](auto& d) { spriteAt(d, 2).rect.x += 40; }, false},
        {"a picture moves in part out of sight", [&](auto& d) { spriteAt(d, 0).rect.x += 37; },
         true},
        {"the view grows",
         [&](auto& d) {
             for (Draw& one : d) std::visit([](auto& x) { x.clip->w += 130; }, one);
         },
         true},
        {"a clip is dropped", [&](auto& d) { spriteAt(d, 1).clip.reset(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw(screen, {0, 0, 0, 1});
        draw(screen);
        draw(screen);
        ASSERT_EQ(r->RedrawnPixels(), 0u);
        std::vector<Draw> changed = screen;
        c.change(changed);
        draw(changed);
        if (c.redraws) {
            EXPECT_GT(r->RedrawnPixels(), 0u);
            EXPECT_LT(r->RedrawnPixels(), window / 2);
        } else {
            EXPECT_EQ(r->RedrawnPixels(), 0u) << "nothing that shows has changed";
        }
        auto partly = Shot(*r);
        draw(changed, {0, 0, 0, 1});
        draw(changed);
        EXPECT_EQ(r->RedrawnPixels(), window);
        auto full = Shot(*r);
        EXPECT_EQ(same(*partly, *full), 0);
    }
}

TEST(SdlRendererFont, DefaultFontHasTheCheckMark) {
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(SdlOptions{}.fontPath.c_str(), 24);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, 0x2713));
    TTF_CloseFont(font);
    TTF_Quit();
}

INSTANTIATE_TEST_SUITE_P(Renderers, SdlRendererTest, ::testing::Values(true, false),
                         [](const auto& testCase) {
                             return testCase.param ? "Software" : "Default";
                         });

// Input and window handling: one default renderer, events pushed into SDL's queue.
class SdlRendererInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::UseOffscreenDriver();
        SdlOptions o;
        o.windowWidth = 600;
        o.windowHeight = 900;
        o.pacing = false;
        std::string error;
        r_ = SdlRenderer::Create(o, error);
        ASSERT_NE(r_, nullptr) << error;
        std::vector<InputEvent> drain;
        r_->Window().PollEvents(drain);
    }

    std::vector<InputEvent> Push(std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) SDL_PushEvent(&e);
        std::vector<InputEvent> out;
        r_->Window().PollEvents(out);
        return out;
    }

    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
        }
        return e;
    }
    static SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    std::unique_ptr<SdlRenderer> r_;
};

void ExpectPointer(const InputEvent& e, InputKind kind, float x, float y) {
    EXPECT_EQ(e.kind, kind);
    EXPECT_NEAR(e.x, x, 0.01f);
    EXPECT_NEAR(e.y, y, 0.01f);
}

TEST_F(SdlRendererInputTest, MouseMapsToCanvasAndMovesOnlyWhilePressed) {
    // 600 x 900: scale 0.46875, bars of 46.875 pixels at the sides.
    const auto events = Push({Mouse(SDL_MOUSEMOTION, 100, 100),
                              Mouse(SDL_MOUSEBUTTONDOWN, 300, 450), Mouse(SDL_MOUSEMOTION, 375, 0),
                              Mouse(SDL_MOUSEBUTTONUP, 375, 900), Mouse(SDL_MOUSEMOTION, 10, 10)});
    ASSERT_EQ(events.size(), 3u);
    ExpectPointer(events[0], InputKind::Press, 540, 960);
    ExpectPointer(events[1], InputKind::Move, 700, 1920);
    ExpectPointer(events[2], InputKind::Release, 700, 0);
}

TEST_F(SdlRendererInputTest, TouchCountsOnceAndOnlyTheFirstFinger) {
    const auto events = Push({
        Finger(SDL_FINGERDOWN, 0.5f, 0.5f),
        Mouse(SDL_MOUSEBUTTONDOWN, 300, 450, SDL_TOUCH_MOUSEID),  // the same touch, as a mouse
        Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2),                    // a second finger
        Finger(SDL_FINGERMOTION, 0.9f, 0.9f, 2),
        Finger(SDL_FINGERMOTION, 0.5f, 0.0f),
        Mouse(SDL_MOUSEMOTION, 300, 0, SDL_TOUCH_MOUSEID),
        Finger(SDL_FINGERUP, 0.9f, 0.9f, 2),
        Finger(SDL_FINGERUP, 0.5f, 1.0f),
        Mouse(SDL_MOUSEBUTTONUP, 300, 900, SDL_TOUCH_MOUSEID),
    });
    ASSERT_EQ(events.size(), 3u);
    ExpectPointer(events[0], InputKind::Press, 540, 960);
    ExpectPointer(events[1], InputKind::Move, 540, 1920);
    ExpectPointer(events[2], InputKind::Release, 540, 0);
    // The second finger is free to become the pointer once the first lifted.
    const auto next = Push({Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 2)});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].kind, InputKind::Press);
}

// The keys that stand for taps come through once per press, the main row's numbers and the
// keypad's alike; F11 and Alt+Enter ask for full screen; every other key is left alone.
TEST_F(SdlRendererInputTest, KeysThatStandForTapsComeThroughOncePerPress) {
    auto key = [](SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        return e;
    };
    SDL_Event up = key(SDLK_1);
    up.type = SDL_KEYUP;
    const auto events =
        Push({key(SDLK_1), key(SDLK_1, KMOD_NONE, 1), up, key(SDLK_9), key(SDLK_KP_3), key(SDLK_0),
              key(SDLK_a), key(SDLK_RETURN), key(SDLK_KP_ENTER), key(SDLK_SPACE), key(SDLK_ESCAPE),
              key(SDLK_F11), key(SDLK_RETURN, KMOD_LALT), key(SDLK_F12)});
    struct Want {
        Key key;
        int digit;
    };
    const std::vector<Want> wanted = {{Key::Digit, 1},  {Key::Digit, 9},      {Key::Digit, 3},
                                      {Key::Enter, 0},  {Key::Enter, 0},      {Key::Space, 0},
                                      {Key::Escape, 0}, {Key::FullScreen, 0}, {Key::FullScreen, 0}};
    ASSERT_EQ(events.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(events[i].kind, InputKind::Key) << i;
        EXPECT_EQ(events[i].key, wanted[i].key) << i;
        EXPECT_EQ(events[i].digit, wanted[i].digit) << i;
    }
}

TEST_F(SdlRendererInputTest, FullScreenTogglesAndComesBack) {
    const auto windowed = SDL_GetWindowFlags(r_->Window().Handle()) & SDL_WINDOW_FULLSCREEN;
    r_->Window().ToggleFullScreen();
    EXPECT_NE(SDL_GetWindowFlags(r_->Window().Handle()) & SDL_WINDOW_FULLSCREEN, windowed);
    r_->Window().ToggleFullScreen();
    EXPECT_EQ(SDL_GetWindowFlags(r_->Window().Handle()) & SDL_WINDOW_FULLSCREEN, windowed);
}

TEST_F(SdlRendererInputTest, ResizeKeepsPointerAndDrawingMapped) {
    SDL_SetWindowSize(r_->Window().Handle(), 540, 960);
    const auto resized = Push({});
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(resized.back().kind, InputKind::Resized);
    EXPECT_EQ(r_->Window().Width(), 540);
    EXPECT_EQ(r_->Window().Height(), 960);
    // 540 x 960 has no bars: scale one half.
    const auto events =
        Push({Mouse(SDL_MOUSEBUTTONDOWN, 270, 480), Mouse(SDL_MOUSEBUTTONUP, 0, 0)});
    ASSERT_EQ(events.size(), 2u);
    ExpectPointer(events[0], InputKind::Press, 540, 960);
    ExpectPointer(events[1], InputKind::Release, 0, 1920);

    TempDir dir;
    r_->BeginFrame(kBackground);
    r_->DrawSprite({"", {0, 0, 540, 960}, {1, 0, 0, 1}});
    r_->EndFrame();
    const std::string file = dir.File("resized.png");
    std::string error;
    ASSERT_TRUE(r_->Screenshot(file, error)) << error;
    Image image(file);
    ASSERT_EQ(image.Width(), 540);
    EXPECT_TRUE(test::Near(image.At(5, 955), kRed));
    EXPECT_TRUE(test::Near(image.At(275, 955), kBg));
    EXPECT_TRUE(test::Near(image.At(5, 5), kBg));  // no bars any more
}

TEST_F(SdlRendererInputTest, WindowStateBecomesInputKinds) {
    const auto events = Push({Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_HIDDEN),
                              Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_SHOWN),
                              SDL_Event{SDL_QUIT}});
    std::vector<InputKind> kinds;
    for (const InputEvent& e : events) kinds.push_back(e.kind);
    // Hidden and shown once each, however many ways the window system says it.
    EXPECT_EQ(kinds,
              (std::vector<InputKind>{InputKind::Hidden, InputKind::Shown, InputKind::Quit}));
}

// What the system takes from the renderer comes to the window as events; the window hands
// them on. Without its frame copy the renderer has no frame to show a screenshot until it
// draws again; without its device every picture is made again at the next frame.
TEST_F(SdlRendererInputTest, TexturesTheSystemTookAwayAreMadeAgainAtTheNextFrame) {
    TempDir dir;
    const std::string picture = dir.Write("two.svg", test::TwoToneSvg(200, 100));
    auto frame = [&] {
        r_->BeginFrame(kBackground);
        r_->DrawSprite({picture, {0, 0, 540, 960}, {1, 1, 1, 1}});
        r_->EndFrame();
    };
    auto shot = [&](const std::string& name, std::string& error) {
        return r_->Screenshot(dir.File(name), error);
    };
    std::string error;
    frame();
    ASSERT_TRUE(shot("before.png", error)) << error;
    ASSERT_GT(r_->SpriteTextureCount(), 0u);

    for (Uint32 taken : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
        SCOPED_TRACE(taken);
        EXPECT_TRUE(Push({SDL_Event{taken}}).empty()) << "the game hears nothing of it";
        EXPECT_FALSE(shot("gone.png", error));
        EXPECT_NE(error.find("no frame"), std::string::npos) << error;
        if (taken == SDL_RENDER_DEVICE_RESET) {
            EXPECT_EQ(r_->SpriteTextureCount(), 0u);
        }
        frame();
        ASSERT_TRUE(shot("again.png", error)) << error;
        Image before(dir.File("before.png")), again(dir.File("again.png"));
        ASSERT_EQ(again.Width(), before.Width());
        int differing = 0;
        for (int y = 0; y < again.Height(); y += 7)
            for (int x = 0; x < again.Width(); x += 7)
                if (!test::Near(again.At(x, y), before.At(x, y), 0)) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(SdlRendererInputTest, ScreenshotFailuresNameTheFile) {
    std::string error;
    EXPECT_FALSE(r_->Screenshot("/tmp/unused.png", error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;

    TempDir dir;
    r_->BeginFrame(kBackground);
    r_->EndFrame();
    const std::string bad = dir.File("missing-folder/shot.png");
    EXPECT_FALSE(r_->Screenshot(bad, error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;

    // What is no file is named and left as it is: a FIFO used to hold the game until
    // something read it.
    const std::string fifo = dir.File("shot.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(dir.File("shot.png"));
    for (const auto& [path, what] :
         {std::pair{fifo, "it is a FIFO, not a file"},
          std::pair{dir.File("shot.png"), "it is a folder, not a file"}}) {
        EXPECT_FALSE(r_->Screenshot(path, error)) << path;
        EXPECT_NE(error.find("screenshot " + path + ": " + what), std::string::npos) << error;
    }
    struct stat info {};
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(SdlRendererInputTest, AScreenshotThatDoesNotFitOnTheDiskIsAFailureAndLeavesNoPart) {
    TempDir dir;
    r_->BeginFrame(kBackground);
    r_->EndFrame();
    const std::string file = dir.File("shot.png");
    std::string error;
    bool taken = false;
    {
        storage_test::FileSizeLimit full(100);  // the disk has room for 100 bytes
        taken = r_->Screenshot(file, error);
    }
    // It used to write the first bytes of the picture and report success.
    EXPECT_FALSE(taken);
    EXPECT_NE(error.find("screenshot " + file), std::string::npos) << error;
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_empty(dir.File(""))) << "neither the picture nor a part of it";

    // With room again, the same file is written whole.
    ASSERT_TRUE(r_->Screenshot(file, error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 100u);
}

TEST_F(SdlRendererInputTest, ScreenshotMidFrameIsTheLastPresentedFrame) {
    TempDir dir;
    r_->BeginFrame(kBackground);
    r_->EndFrame();
    r_->BeginFrame({1, 0, 0, 1});
    std::string error;
    const std::string file = dir.File("mid.png");
    ASSERT_TRUE(r_->Screenshot(file, error)) << error;
    r_->DrawSprite({"", {0, 0, 1080, 1920}, {0, 0, 1, 1}});
    r_->EndFrame();
    Image image(file);
    EXPECT_TRUE(test::Near(image.At(300, 450), kBg));
}

// A window kept after the renderer that drew into it (a renderer that failed to start, or
// one let go first as the pair is) hands the system's resets to nobody and takes its size
// from its own pixels again.
TEST(SdlRendererCreate, AWindowOutlivesItsRendererAndFollowsItsOwnSizeThen) {
    test::UseOffscreenDriver();
    SdlOptions o;
    o.pacing = false;
    std::string error;
    OpenedWindow opened = SdlRenderer::OpenWindow(o, error);
    ASSERT_NE(opened.window, nullptr) << error;
    ASSERT_TRUE(opened.renderer->CreateRenderer(error)) << error;
    opened.renderer->BeginFrame({0, 0, 0, 1});
    opened.renderer->DrawSprite({"", {0, 0, 1080, 1920}, {1, 0, 0, 1}});
    opened.renderer->EndFrame();
    opened.renderer.reset();

    auto& window = static_cast<SdlWindow&>(*opened.window);
    std::vector<InputEvent> out;
    for (Uint32 taken : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
        SDL_Event e{taken};
        SDL_PushEvent(&e);
    }
    window.PollEvents(out);
    SDL_SetWindowSize(window.Handle(), 300, 400);
    window.PollEvents(out);
    EXPECT_EQ(window.Width(), 300);
    EXPECT_EQ(window.Height(), 400);
}

TEST(SdlRendererCreate, ReportsPacing) {
    test::UseOffscreenDriver();
    struct Case {
        bool pacing;
        std::optional<int> cap;
        double expected;  // < 0: the display's rate, whatever it is
    };
    for (const Case& c : {Case{true, std::nullopt, -1}, Case{true, 30, 30}, Case{false, 30, 0}}) {
        SdlOptions o;
        o.pacing = c.pacing;
        o.frameCapFps = c.cap;
        std::string error;
        auto r = SdlRenderer::Create(o, error);
        ASSERT_NE(r, nullptr) << error;
        // Offscreen has no display to wait for: never vsync, so the cap paces.
        EXPECT_FALSE(r->HasVsync());
        if (c.expected < 0) {
            EXPECT_GT(r->FrameCapFps(), 0);
        } else {
            EXPECT_NEAR(r->FrameCapFps(), c.expected, 1e-6);
        }
    }
}

// Drawn on the processor, a frame goes to the window as it is, not through a second,
// GL renderer that would draw it all again; a setting in the environment still wins.
TEST(SdlRendererCreate, TheSoftwareRendererHandsItsFramesStraightToTheWindow) {
    test::UseOffscreenDriver();
    struct Case {
        const char* environment;  // SDL_FRAMEBUFFER_ACCELERATION, or none
        const char* expected;
    };
    for (const Case& c : {Case{nullptr, "0"}, Case{"1", "1"}}) {
        if (c.environment)
            setenv("SDL_FRAMEBUFFER_ACCELERATION", c.environment, 1);
        else
            unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        SdlOptions o;
        o.pacing = false;
        o.softwareOnly = true;
        std::string error;
        auto r = SdlRenderer::Create(o, error);
        ASSERT_NE(r, nullptr) << error;
        EXPECT_EQ(r->RendererName(), "software");
        const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        ASSERT_NE(hint, nullptr);
        EXPECT_STREQ(hint, c.expected);
    }
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

TEST(SdlRendererCreate, FailuresSayWhatToDo) {
    struct Case {
        const char* driver;  // nullptr: none asked for
        std::string font;
        std::vector<std::string> fragments;
        int windowWidth = 540;
    };
    const Case cases[] = {
        {"no-such-video-driver",
         SdlOptions{}.fontPath,
         {"--headless", "SDL_VIDEODRIVER=offscreen"}},
        {"offscreen", "/nonexistent/Font.ttf", {"/nonexistent/Font.ttf"}},
        // Without a display SDL falls back to a driver that shows nothing; the game used to
        // run on there unseen, for ever.
        {nullptr, SdlOptions{}.fontPath, {"no display found", "--headless"}},
        {"offscreen", SdlOptions{}.fontPath, {"100000 x 960 window", "smaller --window"}, 100000},
    };
    // No display for the fallback case, whatever machine the test runs on.
    const std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    const std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver ? c.driver : "none asked for");
        if (c.driver)
            setenv("SDL_VIDEODRIVER", c.driver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        SdlOptions o;
        o.fontPath = c.font;
        o.windowWidth = c.windowWidth;
        std::string error;
        EXPECT_EQ(SdlRenderer::Create(o, error), nullptr);
        for (const std::string& f : c.fragments)
            EXPECT_NE(error.find(f), std::string::npos) << error;
        if (c.windowWidth > 540) {
            EXPECT_EQ(error.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << error;
        }
    }
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    test::UseOffscreenDriver();
}

}  // namespace
}  // namespace video
