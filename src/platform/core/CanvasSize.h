#pragma once
// The canvas the layouts are drawn on, for a screen of any shape. The rule sits below the
// engine, whose CanvasScaler applies it to a scene's canvases, and below the renderers,
// which map pictures and pointers with it (video::CanvasMapping), so that the window
// module needs nothing of the engine for it.

#include "platform/core/Math.h"

namespace core {

struct CanvasSize {
    // The portrait canvas the layouts are made for.
    static constexpr Vec2 kReference{1080, 1920};
    // The squattest canvas, as width over height.
    static constexpr float kMaxAspect = 0.75f;

    // The canvas for a screen of that many pixels. A screen taller than the reference
    // keeps the reference width and gets a taller canvas; a squatter one keeps the
    // reference height and gets a wider canvas, up to `maxAspect`. So the canvas fills
    // every phone and tablet shape without bars, at the reference scale across one side.
    // A screen of no size (a minimised window) gets the reference.
    static Vec2 For(Vec2 reference, float maxAspect, float screenWidth, float screenHeight);
    // The whole screen in canvas units: the canvas, plus the room beside it on screens
    // squatter than `maxAspect`.
    static Vec2 ScreenFor(Vec2 reference, float maxAspect, float screenWidth, float screenHeight);
};

}  // namespace core
