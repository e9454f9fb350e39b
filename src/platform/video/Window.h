#pragma once
// The window the game runs in, apart from what draws into it (Renderer): its size and safe
// area, the player's input and the window's own events, and the waits between frames. A
// backend's renderer draws into its window's pixels; the window maps the pointer back onto
// the canvas that renderer draws (see CanvasMapping).

#include <vector>

#include "platform/video/Renderer.h"

namespace video {

class Window {
  public:
    virtual ~Window() = default;

    // Size in pixels (the headless window reports the configured size).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The part of the window the screen's cut-outs and rounded corners leave free, in
    // window pixels with the origin at the bottom-left; all of it unless the backend knows
    // better (a page's CSS safe-area insets).
    virtual RectF SafeArea() const {
        return {0, 0, static_cast<float>(Width()), static_cast<float>(Height())};
    }

    // Drains pending window and pointer events (pointer positions already in canvas units).
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;

    // Blocks until an event arrives or the timeout passes; used while minimised so
    // the loop does not spin.
    virtual void WaitEvents(int timeoutMs) = 0;

    virtual bool IsHeadless() const = 0;

    // Between a window and the whole screen; nothing where the backend has no window of
    // its own (headless, a page: the browser has its own key for that).
    virtual void ToggleFullScreen() {}
};

}  // namespace video
