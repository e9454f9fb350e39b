/*
 * Fits a tiled draw to the window's pixel grid: Of rounds the tile size and the area once, and
 * ForEachPiece then steps from FirstEdge in integers.
 */
#include "platform/video/TilePattern.h"

#include <algorithm>
#include <cmath>

namespace video {
namespace {

// At least 1, since FirstEdge divides by the tile size and the loops advance by it.
int WholePixels(float v) {
    return std::max(1, static_cast<int>(std::lround(v)));
}

}  // namespace

TilePattern TilePattern::Of(const SpriteDraw& draw, const CanvasMapping& mapping) {
    TilePattern p;
    const float scale = mapping.Scale();
    p.tileW = WholePixels(draw.tileW * scale);
    p.tileH = WholePixels(draw.tileH * scale);
    const PixelRect dst = mapping.ToWindow(draw.rect);
    // Edges are rounded, not the size, so rects sharing an edge still meet.
    const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
    const int x1 = static_cast<int>(std::lround(dst.x + dst.w)),
              y1 = static_cast<int>(std::lround(dst.y + dst.h));
    if (x1 > x0 && y1 > y0) p.area = {x0, y0, x1 - x0, y1 - y0};
    return p;
}

int TilePattern::FirstEdge(int low, int high, int tile) {
    // With low 0, high 100 and tile 30 the centre tile starts at 35; rounding up puts 2 tiles
    // before it, so the first starts at -25.
    const int centreTile = (low + high) / 2 - tile / 2;
    const int before = (centreTile - low + tile - 1) / tile;
    return centreTile - before * tile;
}

}  // namespace video
