#pragma once
// A picture repeated over a draw's rect (SpriteDraw::tileW, tileH) as every backend lays
// it: tiles on whole window pixels, so that they abut without seams, and one tile on the
// rect's centre, so that the pattern grows evenly to both sides and is cut at the rect's
// edges.

#include <algorithm>

#include "platform/video/CanvasMapping.h"
#include "platform/video/DamageTracker.h"
#include "platform/video/Renderer.h"

namespace video {

// The part of one tile that is drawn: `out` in window pixels, starting `offsetX`,
// `offsetY` pixels into the tile (past what the rect's edge cut off).
struct TilePiece {
    PixelBox out;
    int offsetX = 0, offsetY = 0;
};

struct TilePattern {
    int tileW = 1, tileH = 1;  // one tile in window pixels
    PixelBox area;             // the rect on whole pixels; empty: nothing to draw

    // The pattern of `draw` (whose tile size is above zero) as `mapping` shows it.
    static TilePattern Of(const SpriteDraw& draw, const CanvasMapping& mapping);

    // Calls `piece(const TilePiece&)` for each tile, row by row from the top left.
    template <class Piece>
    void ForEachPiece(Piece piece) const {
        if (area.Empty()) return;
        const int x0 = area.x, y0 = area.y, x1 = area.x + area.w, y1 = area.y + area.h;
        const int startX = FirstEdge(x0, x1, tileW), startY = FirstEdge(y0, y1, tileH);
        for (int ty = startY; ty < y1; ty += tileH) {
            const int top = std::max(ty, y0), bottom = std::min(ty + tileH, y1);
            for (int tx = startX; tx < x1; tx += tileW) {
                const int left = std::max(tx, x0), right = std::min(tx + tileW, x1);
                piece(TilePiece{{left, top, right - left, bottom - top}, left - tx, top - ty});
            }
        }
    }

  private:
    // Where the first tile starts at or before `low`, so that one sits on the centre.
    static int FirstEdge(int low, int high, int tile);
};

}  // namespace video
