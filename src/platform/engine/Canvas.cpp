/*
 * Sizes a canvas in its own units from the node's scaler settings, or the defaults when it has
 * none, and the engine's screen pixels.
 */
#include "platform/engine/Canvas.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

Vec2 CanvasScaler::CanvasSizeFor(Vec2 ref, float maxAspect, float screenWidth, float screenHeight) {
    // Written as negations so that NaN falls back to the reference too, as does the 0 by 0 screen
    // reported when no engine runs.
    if (!(screenWidth > 0) || !(screenHeight > 0) || !(ref.x > 0) || !(ref.y > 0)) return ref;
    const float aspect = screenWidth / screenHeight;
    const float refAspect = ref.x / ref.y;
    // Narrower screens keep the width and gain height: a 1080x1920 reference on 1080x2400 pixels
    // gives 1080x2400.
    if (aspect <= refAspect) return {ref.x, ref.x / aspect};
    // Wider screens keep the height and gain width up to maxAspect: with 0.75, 1920x1080 pixels
    // give 1440x1920.
    return {ref.y * std::min(aspect, std::max(maxAspect, refAspect)), ref.y};
}

Vec2 CanvasScaler::ScreenSizeFor(Vec2 ref, float maxAspect, float screenWidth, float screenHeight) {
    const Vec2 canvas = CanvasSizeFor(ref, maxAspect, screenWidth, screenHeight);
    if (!(screenWidth > 0) || !(screenHeight > 0)) return canvas;
    // The smaller ratio fits the whole canvas on screen: in that last case 0.5625, so the screen
    // spans about 3413x1920 units.
    const float scale = std::min(screenWidth / canvas.x, screenHeight / canvas.y);
    return {std::max(canvas.x, screenWidth / scale), std::max(canvas.y, screenHeight / scale)};
}

Vec2 Canvas::Reference() const {
    const CanvasScaler* scaler = node().GetComponent<CanvasScaler>();
    return scaler ? scaler->referenceResolution : CanvasScaler::kReference;
}

float Canvas::MaxAspect() const {
    const CanvasScaler* scaler = node().GetComponent<CanvasScaler>();
    return scaler ? scaler->maxAspect : CanvasScaler::kMaxAspect;
}

namespace {
Vec2 ScreenPixels() {
    if (!Engine::HasCurrent()) return {0, 0};
    const ScreenInfo& screen = Engine::Current().Device().Screen();
    return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}
}  // namespace

Vec2 Canvas::Size() const {
    const Vec2 screen = ScreenPixels();
    return CanvasScaler::CanvasSizeFor(Reference(), MaxAspect(), screen.x, screen.y);
}

Vec2 Canvas::ScreenSize() const {
    const Vec2 screen = ScreenPixels();
    return CanvasScaler::ScreenSizeFor(Reference(), MaxAspect(), screen.x, screen.y);
}

float Canvas::PixelsPerUnit() const {
    return Reference().y / (2 * kWorldHalfHeight);
}

}  // namespace engine
