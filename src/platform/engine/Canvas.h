#pragma once
// A canvas roots a tree of user-interface nodes. A screen canvas spans the canvas
// size that its CanvasScaler works out for the device's screen (canvas units, origin
// bottom-left, y up). A world canvas holds scene objects in world units, seen by a
// camera centred on the middle of the canvas at a fixed number of canvas units per
// world unit.

#include "platform/core/CanvasSize.h"
#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"

namespace engine {

class CanvasScaler final : public ComponentOf<CanvasScaler> {
  public:
    // The portrait canvas the layouts are made for.
    Vec2 referenceResolution = kReference;
    // The squattest canvas, as width over height. Screens squatter still (a landscape
    // desktop window) show a column of this shape, with room beside it.
    float maxAspect = kMaxAspect;

    // The canvas for a screen of that many pixels (the rule: core::CanvasSize).
    Vec2 CanvasSizeFor(float screenWidth, float screenHeight) const {
        return CanvasSizeFor(referenceResolution, maxAspect, screenWidth, screenHeight);
    }
    // The whole screen in canvas units: the canvas, plus the room beside it on screens
    // squatter than `maxAspect`. Centred on the canvas.
    Vec2 ScreenSizeFor(float screenWidth, float screenHeight) const {
        return ScreenSizeFor(referenceResolution, maxAspect, screenWidth, screenHeight);
    }

    // The same for any scaler settings (drawing and tests use them without a canvas).
    static Vec2 CanvasSizeFor(Vec2 reference, float maxAspect, float screenWidth,
                              float screenHeight) {
        return core::CanvasSize::For(reference, maxAspect, screenWidth, screenHeight);
    }
    static Vec2 ScreenSizeFor(Vec2 reference, float maxAspect, float screenWidth,
                              float screenHeight) {
        return core::CanvasSize::ScreenFor(reference, maxAspect, screenWidth, screenHeight);
    }
    static constexpr Vec2 kReference = core::CanvasSize::kReference;
    static constexpr float kMaxAspect = core::CanvasSize::kMaxAspect;
};

class Canvas final : public ComponentOf<Canvas> {
  public:
    static constexpr float kWorldHalfHeight = 5.0f;

    bool screenSpace = true;
    int sortingOrder = 0;  // higher draws later, on top

    // The canvas size for the current screen (see CanvasScaler).
    Vec2 Size() const;
    // The whole screen in canvas units, centred on the canvas (see CanvasScaler).
    Vec2 ScreenSize() const;
    // Canvas units per world unit for world canvases: fixed by the reference height,
    // so a taller screen shows more of the world around the same picture.
    float PixelsPerUnit() const;
    Vec2 WorldToCanvas(Vec3 world) const {
        Vec2 s = Size();
        float ppu = PixelsPerUnit();
        return {s.x / 2 + world.x * ppu, s.y / 2 + world.y * ppu};
    }

  private:
    Vec2 Reference() const;
    float MaxAspect() const;
};

}  // namespace engine
