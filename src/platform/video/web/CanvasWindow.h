#pragma once
// The browser's window: a <canvas> of the page, which follows its CSS size and the
// device pixel ratio (window pixels here are the canvas's own, device pixels), the safe
// area from CSS `env()`, and the page's mouse, touch, key and visibility events through
// emscripten's html5 API. A picture the renderer left out of a frame (CanvasRenderer)
// that has arrived since is reported as Exposed, so the loop draws again.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/video/CanvasMapping.h"
#include "platform/video/Window.h"

namespace video {

struct CanvasOptions {
    std::string selector = "#canvas";  // the page's canvas element
    float canvasWidth = 1080;          // until SetCanvasSize says otherwise
    float canvasHeight = 1920;
    // Beside a canvas that does not fill the window, where nothing is drawn.
    RGBA letterboxColor{0.10f, 0.08f, 0.07f, 1};
};

class CanvasWindow final : public Window {
  public:
    // nullptr and a message in `error` when the page has no such canvas or no 2D context.
    static std::unique_ptr<CanvasWindow> Open(const CanvasOptions& options, std::string& error);
    ~CanvasWindow() override;
    CanvasWindow(const CanvasWindow&) = delete;
    CanvasWindow& operator=(const CanvasWindow&) = delete;

    int Width() const override { return mapping_.WindowWidth(); }
    int Height() const override { return mapping_.WindowHeight(); }
    RectF SafeArea() const override { return safeArea_; }

    void PollEvents(std::vector<InputEvent>& out) override;
    // The browser calls the loop once per display refresh; nothing here ever waits.
    void WaitEvents(int) override {}

    bool IsHeadless() const override { return false; }

    // The canvas the renderer draws, which the pointer maps onto.
    void SetCanvasSize(float width, float height);
    const CanvasMapping& Mapping() const { return mapping_; }
    const CanvasOptions& Options() const { return options_; }

    // Called at once when the tab is hidden or shown again (the loop pauses then), besides
    // the Hidden and Shown events PollEvents reports.
    void SetVisibilityListener(std::function<void(bool hidden)> listener) {
        visibilityListener_ = std::move(listener);
    }

    float DevicePixelRatio() const { return pixelRatio_; }

    // The page's event handlers (html5 callbacks) hand their events in here.
    void OnPointer(InputKind kind, float clientX, float clientY);
    void OnVisibility(bool hidden);
    void OnKey(const InputEvent& key);
    // A key of the page's (the DOM's KeyboardEvent.key) that stands for a tap; nothing for
    // any other. Full screen is the browser's own key there.
    static std::optional<InputEvent> KeyEvent(const std::string& key);

    // Fingers: the first one down is the pointer until it lifts; others are ignored.
    // Returns whether the touch was the pointer's.
    bool OnTouch(InputKind kind, long finger, float clientX, float clientY);
    bool MouseDown() const { return mouseDown_; }
    void SetMouseDown(bool down) { mouseDown_ = down; }

  private:
    explicit CanvasWindow(const CanvasOptions& options);
    // Follows the canvas's size; true when it changed.
    bool Fit();
    void UpdateSafeArea();

    CanvasOptions options_;
    float canvasW_, canvasH_;
    CanvasMapping mapping_;
    float pixelRatio_ = 1;
    RectF safeArea_;

    std::vector<InputEvent> pending_;
    std::function<void(bool)> visibilityListener_;
    bool hidden_ = false;
    bool mouseDown_ = false;
    std::optional<long> finger_;
};

}  // namespace video
