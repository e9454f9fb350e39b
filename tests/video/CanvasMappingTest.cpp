#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/video/CanvasMapping.h"

namespace video {
namespace {

struct MappingCase {
    const char* name;
    int windowW, windowH;
    float scale;
    PixelRect viewport;
    // window pixel -> canvas point, worked out by hand
    std::vector<std::pair<PointF, PointF>> points;
};

class CanvasMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(CanvasMappingTest, MapsPixelsToCanvasAndBack) {
    const MappingCase& c = GetParam();
    const CanvasMapping m(1080, 1920, c.windowW, c.windowH);
    EXPECT_NEAR(m.Scale(), c.scale, 1e-5);
    const PixelRect v = m.Viewport();
    EXPECT_NEAR(v.x, c.viewport.x, 1e-3);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-3);
    EXPECT_NEAR(v.w, c.viewport.w, 1e-3);
    EXPECT_NEAR(v.h, c.viewport.h, 1e-3);
    for (const auto& [pixel, canvas] : c.points) {
        const PointF got = m.ToCanvas(pixel.x, pixel.y);
        EXPECT_NEAR(got.x, canvas.x, 1e-2) << "pixel " << pixel.x << "," << pixel.y;
        EXPECT_NEAR(got.y, canvas.y, 1e-2) << "pixel " << pixel.x << "," << pixel.y;
        const PointF back = m.ToWindow(canvas.x, canvas.y);
        EXPECT_NEAR(back.x, pixel.x, 1e-2);
        EXPECT_NEAR(back.y, pixel.y, 1e-2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CanvasMappingTest,
    ::testing::Values(
        // Exactly 9:16: no bars; the window's top-left is the canvas's top-left.
        MappingCase{"Portrait540x960",
                    540,
                    960,
                    0.5f,
                    {0, 0, 540, 960},
                    {{{0, 0}, {0, 1920}}, {{540, 960}, {1080, 0}}, {{270, 480}, {540, 960}}}},
        // Wider than 9:16: bars left and right of 46.875 pixels.
        MappingCase{"Wide600x900",
                    600,
                    900,
                    0.46875f,
                    {46.875f, 0, 506.25f, 900},
                    {{{46.875f, 900}, {0, 0}},
                     {{300, 450}, {540, 960}},
                     {{0, 450}, {-100, 960}},
                     {{553.125f, 0}, {1080, 1920}}}},
        // Taller than 9:16: bars above and below.
        MappingCase{"Tall500x1200",
                    500,
                    1200,
                    500.0f / 1080,
                    {0, 155.5556f, 500, 888.8889f},
                    {{{0, 155.5556f}, {0, 1920}},
                     {{250, 600}, {540, 960}},
                     {{500, 1044.4444f}, {1080, 0}}}},
        // Landscape desktop window: the canvas is a narrow column in the middle.
        MappingCase{"Landscape1920x1080",
                    1920,
                    1080,
                    0.5625f,
                    {656.25f, 0, 607.5f, 1080},
                    {{{960, 540}, {540, 960}}, {{656.25f, 1080}, {0, 0}}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CanvasMappingRects, CanvasRectBecomesTopLeftPixelRect) {
    const CanvasMapping m(1080, 1920, 600, 900);
    // The canvas's bottom-left quarter lands in the lower left of the canvas area.
    const PixelRect r = m.ToWindow(RectF{0, 0, 540, 960});
    EXPECT_NEAR(r.x, 46.875f, 1e-3);
    EXPECT_NEAR(r.y, 450, 1e-3);
    EXPECT_NEAR(r.w, 253.125f, 1e-3);
    EXPECT_NEAR(r.h, 450, 1e-3);
}

TEST(CanvasMappingRects, DegenerateWindowStaysFinite) {
    // A minimised window can report 0 x 0; input must not turn into NaN.
    const CanvasMapping m(1080, 1920, 0, 0);
    const PointF p = m.ToCanvas(0, 0);
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_TRUE(std::isfinite(p.y));
    EXPECT_GT(m.Scale(), 0);
}

}  // namespace
}  // namespace video
