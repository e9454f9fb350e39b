#include <gtest/gtest.h>

#include <vector>

#include "platform/video/TilePattern.h"

namespace video {
namespace {

std::vector<TilePiece> Pieces(const TilePattern& p) {
    std::vector<TilePiece> out;
    p.ForEachPiece([&](const TilePiece& piece) { out.push_back(piece); });
    return out;
}

// 1080 x 1920 on 540 x 960: half a pixel per canvas unit.
const CanvasMapping kHalf(1080, 1920, 540, 960);

SpriteDraw Tiled(RectF rect, float tile) {
    SpriteDraw d;
    d.spritePath = "tile.svg";
    d.rect = rect;
    d.tileW = d.tileH = tile;
    return d;
}

TEST(TilePattern, OneTileSitsOnTheCentreAndTheEdgesAreCut) {
    // 100 x 60 pixels of 40-pixel tiles: the centre tile spans x 30..70, y 10..50.
    const TilePattern p = TilePattern::Of(Tiled({0, 1800, 200, 120}, 80), kHalf);
    EXPECT_EQ(p.tileW, 40);
    EXPECT_EQ(p.tileH, 40);
    EXPECT_EQ(p.area, (PixelBox{0, 0, 100, 60}));
    const std::vector<TilePiece> pieces = Pieces(p);
    ASSERT_EQ(pieces.size(), 9u);  // 3 x 3: a whole tile in the middle, cut ones around
    // The top-left piece is the last 30 x 10 pixels of a tile.
    EXPECT_EQ(pieces[0].out, (PixelBox{0, 0, 30, 10}));
    EXPECT_EQ(pieces[0].offsetX, 10);
    EXPECT_EQ(pieces[0].offsetY, 30);
    // The centre tile is whole.
    EXPECT_EQ(pieces[1].out, (PixelBox{30, 0, 40, 10}));
    EXPECT_EQ(pieces[4].out, (PixelBox{30, 10, 40, 40}));
    EXPECT_EQ(pieces[4].offsetX, 0);
    EXPECT_EQ(pieces[4].offsetY, 0);
    // Together the pieces cover the area once.
    std::size_t pixels = 0;
    for (const TilePiece& piece : pieces) pixels += piece.out.Pixels();
    EXPECT_EQ(pixels, p.area.Pixels());
}

TEST(TilePattern, TinyTilesAreAPixelAndAnEmptyRectDrawsNothing) {
    const TilePattern tiny = TilePattern::Of(Tiled({0, 0, 4, 4}, 0.1f), kHalf);
    EXPECT_EQ(tiny.tileW, 1);
    EXPECT_EQ(Pieces(tiny).size(), 4u);  // 2 x 2 pixels, a tile each
    EXPECT_TRUE(Pieces(TilePattern::Of(Tiled({0, 0, 0.4f, 100}, 10), kHalf)).empty());
}

}  // namespace
}  // namespace video
