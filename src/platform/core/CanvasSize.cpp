/*
 * Fits a canvas to the screen's aspect ratio, then measures the whole screen in that canvas's
 * units.
 */
#include "platform/core/CanvasSize.h"

#include <algorithm>

namespace core {

Vec2 CanvasSize::For(Vec2 ref, float maxAspect, float screenWidth, float screenHeight) {
    // Negated comparisons also catch NaN, before any division.
    if (!(screenWidth > 0) || !(screenHeight > 0) || !(ref.x > 0) || !(ref.y > 0)) return ref;
    const float aspect = screenWidth / screenHeight;
    const float refAspect = ref.x / ref.y;
    if (aspect <= refAspect) return {ref.x, ref.x / aspect};
    // The inner max stops a small maxAspect from narrowing the canvas below the reference.
    return {ref.y * std::min(aspect, std::max(maxAspect, refAspect)), ref.y};
}

Vec2 CanvasSize::ScreenFor(Vec2 ref, float maxAspect, float screenWidth, float screenHeight) {
    const Vec2 canvas = For(ref, maxAspect, screenWidth, screenHeight);
    if (!(screenWidth > 0) || !(screenHeight > 0)) return canvas;
    const float scale = std::min(screenWidth / canvas.x, screenHeight / canvas.y);
    // A 2000x1000 screen has canvas 1440x1920, giving 3840x1920; max absorbs rounding below the
    // canvas.
    return {std::max(canvas.x, screenWidth / scale), std::max(canvas.y, screenHeight / scale)};
}

}  // namespace core
