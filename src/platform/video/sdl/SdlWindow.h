#pragma once
// The desktop's window: an SDL2 window, resizable and high-DPI aware, its events
// translated for the game (SdlEvents), full screen on the desktop's own resolution, and
// the canvas mapping that the renderer drawing into it and the pointer share. Its size in
// pixels is the renderer's output size once one draws into it (the window's own pixels
// until then).

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/video/CanvasMapping.h"
#include "platform/video/Window.h"
#include "platform/video/sdl/SdlEvents.h"

namespace video {

struct SdlWindowOptions {
    int width = 540;  // pixels; portrait
    int height = 960;
    std::string title = "Order Up";
    float canvasWidth = 1080;  // until SetCanvasSize says otherwise
    float canvasHeight = 1920;
};

class SdlWindow final : public Window {
  public:
    // nullptr and a message in `error` when no window can be opened.
    static std::unique_ptr<SdlWindow> Open(const SdlWindowOptions& options, std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    int Width() const override { return mapping_.WindowWidth(); }
    int Height() const override { return mapping_.WindowHeight(); }
    void PollEvents(std::vector<InputEvent>& out) override;
    void WaitEvents(int timeoutMs) override;
    bool IsHeadless() const override { return false; }
    void ToggleFullScreen() override;

    // The canvas the renderer draws, which the pointer maps onto.
    void SetCanvasSize(float width, float height);
    const CanvasMapping& Mapping() const { return mapping_; }
    // Takes the window's size as it is now (a renderer's output size may change without an
    // event of its own).
    void FollowSize();

    // The renderer that draws into the window, or null once it is gone: the window's size
    // is its output's, and `resets` hears of the textures the system took away.
    void AttachRenderer(SDL_Renderer* renderer, std::function<void(SdlEvents::Effect)> resets);

    SDL_Window* Handle() const { return window_; }

  private:
    explicit SdlWindow(const SdlWindowOptions& options);
    bool Open(std::string& error);

    SdlWindowOptions options_;
    bool videoInit_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::function<void(SdlEvents::Effect)> resets_;
    float canvasW_, canvasH_;
    CanvasMapping mapping_;
    SdlEvents events_;
};

}  // namespace video
