#pragma once
// Where the portrait reference canvas sits in a window of any size: scaled
// uniformly to fit, centred, with bars on the sides that do not match. Kept free
// of SDL so drawing and pointer input share one mapping that tests can check.

#include "platform/video/Renderer.h"

namespace video {

struct PointF {
    float x = 0, y = 0;
};

// A rectangle in window pixels: x, y are the top-left corner, y grows down.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

class CanvasMapping {
  public:
    CanvasMapping() = default;
    CanvasMapping(float canvasWidth, float canvasHeight, int windowWidth, int windowHeight);

    // Window pixels per canvas unit.
    float Scale() const { return scale_; }
    // The canvas area in window pixels; outside it are the letterbox bars.
    PixelRect Viewport() const {
        return {offsetX_, offsetY_, canvasW_ * scale_, canvasH_ * scale_};
    }
    int WindowWidth() const { return windowW_; }
    int WindowHeight() const { return windowH_; }
    float CanvasWidth() const { return canvasW_; }
    float CanvasHeight() const { return canvasH_; }

    // Window pixel (y down) to canvas units (y up); points in the bars map
    // outside 0..canvas size.
    PointF ToCanvas(float px, float py) const;
    PointF ToWindow(float cx, float cy) const;
    PixelRect ToWindow(const RectF& canvasRect) const;

  private:
    float canvasW_ = 1080, canvasH_ = 1920;
    int windowW_ = 1080, windowH_ = 1920;
    float scale_ = 1, offsetX_ = 0, offsetY_ = 0;
};

}  // namespace video
