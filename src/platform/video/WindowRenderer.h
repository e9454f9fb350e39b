#pragma once
// A renderer for a window of its own that opens in two steps, so that work can run
// while the slow half is made: the window first, whose size is known from then on,
// then the renderer that draws into it. Until CreateRenderer, a frame draws and
// presents nothing; it only gets its pictures ready, so the same frame drawn
// afterwards finds them done.

#include <memory>
#include <string>

#include "platform/video/Renderer.h"
#include "platform/video/Window.h"

namespace video {

class WindowRenderer : public Renderer {
  public:
    // False and a message in `error` when there is no renderer or font to draw with.
    virtual bool CreateRenderer(std::string& error) = 0;
};

// A window and the renderer that draws into it. The renderer holds on to its window, so
// it goes first (members are destroyed last to first).
struct OpenedWindow {
    std::unique_ptr<Window> window;
    std::unique_ptr<WindowRenderer> renderer;
};

}  // namespace video
