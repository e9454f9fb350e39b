/*
 * Fits a canvas into a window at one scale, centred, and converts points and rectangles between
 * the two. The constructor works out the scale and offsets once, and the conversions only read
 * them. Canvas y grows up and window y grows down, so each conversion flips y about the canvas
 * height.
 */
#include "platform/video/CanvasMapping.h"

#include <algorithm>
#include <cmath>

#include "platform/core/CanvasSize.h"

namespace video {

PixelRect FitAspect(PixelRect r, float aspect) {
    if (aspect <= 0 || r.h == 0) return r;
    // A 200 x 100 rectangle at aspect 1 is too wide (2 > 1): w becomes 100 and x moves right by
    // 50.
    if (r.w / r.h > aspect) {
        const float w = r.h * aspect;
        r.x += (r.w - w) * 0.5f;
        r.w = w;
    } else {
        const float h = r.w / aspect;
        r.y += (r.h - h) * 0.5f;
        r.h = h;
    }
    return r;
}

// Sizes of zero or less become 1, which keeps the scale above zero for ToCanvas to divide by.
CanvasMapping::CanvasMapping(float canvasWidth, float canvasHeight, int windowWidth,
                             int windowHeight)
    : canvasW_(canvasWidth > 0 ? canvasWidth : 1),
      canvasH_(canvasHeight > 0 ? canvasHeight : 1),
      windowW_(std::max(windowWidth, 1)),
      windowH_(std::max(windowHeight, 1)) {
    // The smaller ratio lets both sides fit: 1080 x 1920 in a 1080 x 2400 window gives min(1,
    // 1.25) = 1 and offsetY_ 240.
    scale_ =
        std::min(static_cast<float>(windowW_) / canvasW_, static_cast<float>(windowH_) / canvasH_);
    offsetX_ = (static_cast<float>(windowW_) - canvasW_ * scale_) * 0.5f;
    offsetY_ = (static_cast<float>(windowH_) - canvasH_ * scale_) * 0.5f;
}

CanvasMapping CanvasMapping::ForScreen(int windowWidth, int windowHeight) {
    const core::Vec2 canvas =
        core::CanvasSize::For(core::CanvasSize::kReference, core::CanvasSize::kMaxAspect,
                              static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    return CanvasMapping(canvas.x, canvas.y, windowWidth, windowHeight);
}

PointF CanvasMapping::ToCanvas(float px, float py) const {
    return {(px - offsetX_) / scale_, canvasH_ - (py - offsetY_) / scale_};
}

PointF CanvasMapping::ToWindow(float cx, float cy) const {
    return {offsetX_ + cx * scale_, offsetY_ + (canvasH_ - cy) * scale_};
}

PixelRect CanvasMapping::ClipToWindow(const RectF& clip) const {
    const PixelRect p = ToWindow(clip);
    // Edges are rounded, not the width: x 10.4 and w 10.4 give edges 10 and 21, so a neighbour
    // starting at 20.8 leaves no gap.
    const float x0 = std::round(p.x), y0 = std::round(p.y);
    const float x1 = std::round(p.x + p.w), y1 = std::round(p.y + p.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

PixelRect CanvasMapping::ToWindow(const RectF& r) const {
    // The canvas rect's bottom-left corner becomes the pixel rect's bottom-left,
    // so the top edge in pixels comes from the canvas top (y + h).
    const PointF topLeft = ToWindow(r.x, r.y + r.h);
    return {topLeft.x, topLeft.y, r.w * scale_, r.h * scale_};
}

}  // namespace video
