#pragma once
// Where the canvas sits in a window of any size: scaled uniformly to fit, centred.
// The engine grows its canvas to the screen's shape (CanvasScaler), so on a phone
// the canvas fills the window exactly; only a window squatter than the squattest
// canvas keeps room beside it, which the scene's backdrop fills. Kept free of SDL
// so drawing, pointer input, screenshots and tests share one mapping.

#include "platform/video/Renderer.h"

namespace video {

struct PointF {
    float x = 0, y = 0;
};

// A rectangle in window pixels: x, y are the top-left corner, y grows down.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// Shrinks `r` about its centre to a picture's proportions (width over height); a
// proportion of 0 or less, or an empty rectangle, leaves it as it is.
PixelRect FitAspect(PixelRect r, float aspect);

class CanvasMapping {
  public:
    CanvasMapping() = default;
    CanvasMapping(float canvasWidth, float canvasHeight, int windowWidth, int windowHeight);
    // The mapping of a screen that is the window: the canvas the default scaler makes
    // for it (core::CanvasSize), fitted into it.
    static CanvasMapping ForScreen(int windowWidth, int windowHeight);

    // Window pixels per canvas unit.
    float Scale() const { return scale_; }
    // The canvas area in window pixels; outside it is room that only a backdrop fills.
    PixelRect Viewport() const {
        return {offsetX_, offsetY_, canvasW_ * scale_, canvasH_ * scale_};
    }
    int WindowWidth() const { return windowW_; }
    int WindowHeight() const { return windowH_; }
    float CanvasWidth() const { return canvasW_; }
    float CanvasHeight() const { return canvasH_; }

    // Window pixel (y down) to canvas units (y up); points beside the canvas map
    // outside 0..canvas size.
    PointF ToCanvas(float px, float py) const;
    PointF ToWindow(float cx, float cy) const;
    PixelRect ToWindow(const RectF& canvasRect) const;
    // A clip in canvas units on whole window pixels: each edge on the nearest pixel edge,
    // so every backend cuts a clipped draw on the same pixels.
    PixelRect ClipToWindow(const RectF& canvasClip) const;

  private:
    float canvasW_ = 1080, canvasH_ = 1920;
    int windowW_ = 1080, windowH_ = 1920;
    float scale_ = 1, offsetX_ = 0, offsetY_ = 0;
};

}  // namespace video
