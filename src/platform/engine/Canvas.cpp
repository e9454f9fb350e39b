/*
 * Works out a canvas's size from the device's current screen and the CanvasScaler on the same
 * node, falling back to the scaler's defaults when there is none.
 */
#include "platform/engine/Canvas.h"

#include "platform/engine/Engine.h"

namespace engine {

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
    // With no engine running there is no device to ask, so the screen counts as 0 by 0 pixels.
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
    // The divisor is 2 * 5 = 10 world units, so a reference height of 1920 would give 192.
    return Reference().y / (2 * kWorldHalfHeight);
}

}  // namespace engine
