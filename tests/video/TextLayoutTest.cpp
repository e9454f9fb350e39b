#include <gtest/gtest.h>

#include "platform/video/TextLayout.h"

namespace video {
namespace {

// Every byte is px/2 wide; ascent 0.8 px, height px, line skip 1.2 px.
class FakeMeasurer final : public TextMeasurer {
  public:
    int Width(const std::string& text, int px, bool) override {
        return static_cast<int>(text.size()) * px / 2;
    }
    FontMetrics Metrics(int px, bool) override { return {px * 8 / 10, px, px * 12 / 10}; }
};

struct Expected {
    std::string text;
    float x, y;
};

struct LayoutCase {
    const char* name;
    std::vector<StyledRun> runs;
    float maxWidth;
    TextAlign align;
    std::vector<Expected> pieces;
    int lines;
    float height;
};

StyledRun Run(std::string text, int px = 10) {
    return {std::move(text), px, false, {}};
}

class TextLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayoutTest, PlacesPieces) {
    const LayoutCase& c = GetParam();
    FakeMeasurer measurer;
    const TextBlock block = LayoutText(c.runs, c.maxWidth, c.align, 10, measurer);
    EXPECT_EQ(block.lines, c.lines);
    EXPECT_FLOAT_EQ(block.height, c.height);
    ASSERT_EQ(block.pieces.size(), c.pieces.size());
    for (size_t i = 0; i < c.pieces.size(); ++i) {
        EXPECT_EQ(block.pieces[i].text, c.pieces[i].text) << "piece " << i;
        EXPECT_FLOAT_EQ(block.pieces[i].x, c.pieces[i].x) << "piece " << i;
        EXPECT_FLOAT_EQ(block.pieces[i].y, c.pieces[i].y) << "piece " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutTest,
    ::testing::Values(
        LayoutCase{"FitsLeft", {Run("Hello")}, 100, TextAlign::Left, {{"Hello", 0, 0}}, 1, 10},
        LayoutCase{
            "FitsCentred", {Run("Hello")}, 100, TextAlign::Center, {{"Hello", 37.5f, 0}}, 1, 10},
        LayoutCase{"FitsRight", {Run("Hello")}, 100, TextAlign::Right, {{"Hello", 75, 0}}, 1, 10},
        // Trailing spaces are not ink: right alignment ignores them.
        LayoutCase{
            "TrailingSpacesIgnored", {Run("Hi  ")}, 100, TextAlign::Right, {{"Hi", 90, 0}}, 1, 10},
        // Greedy: as many words as fit, then the next line.
        LayoutCase{"WrapsGreedily",
                   {Run("aaa bbb ccc ddd")},
                   40,
                   TextAlign::Left,
                   {{"aaa bbb", 0, 0}, {"ccc ddd", 0, 12}},
                   2,
                   22},
        LayoutCase{"WrappedLinesAlignEach",
                   {Run("aaa bbbbb cc")},
                   40,
                   TextAlign::Right,
                   {{"aaa", 25, 0}, {"bbbbb cc", 0, 12}},
                   2,
                   22},
        // A word wider than the rect gets a line of its own rather than being cut.
        LayoutCase{"LongWordOwnLine",
                   {Run("a verylongword b")},
                   30,
                   TextAlign::Left,
                   {{"a", 0, 0}, {"verylongword", 0, 12}, {"b", 0, 24}},
                   3,
                   34},
        LayoutCase{"NewlineBreaks",
                   {Run("one\ntwo")},
                   500,
                   TextAlign::Left,
                   {{"one", 0, 0}, {"two", 0, 12}},
                   2,
                   22},
        LayoutCase{"BlankLineKeepsItsHeight",
                   {Run("a\n\nb")},
                   500,
                   TextAlign::Left,
                   {{"a", 0, 0}, {"b", 0, 24}},
                   3,
                   34},
        // Runs of different sizes share a baseline: the small one sits lower.
        LayoutCase{"MixedSizesShareBaseline",
                   {Run("Big", 20), Run("small", 10)},
                   500,
                   TextAlign::Left,
                   {{"Big", 0, 0}, {"small", 30, 8}},
                   1,
                   20},
        // A word split across runs (a bold first letter) is still one word.
        LayoutCase{"WordAcrossRunsStaysTogether",
                   {Run("ab"), Run("cd ef")},
                   15,
                   TextAlign::Left,
                   {{"ab", 0, 0}, {"cd", 10, 0}, {"ef", 0, 12}},
                   2,
                   22},
        // Each line is as tall as its largest run.
        LayoutCase{"MixedSizesWrap",
                   {Run("aa "), Run("bb cc", 20)},
                   60,
                   TextAlign::Left,
                   {{"aa ", 0, 8}, {"bb", 15, 0}, {"cc", 0, 24}},
                   2,
                   44},
        LayoutCase{"EmptyRunsDrawNothing", {Run("")}, 100, TextAlign::Center, {}, 0, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace video
