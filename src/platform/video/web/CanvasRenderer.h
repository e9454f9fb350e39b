#pragma once
// The browser's backend: a <canvas> of the page drawn with the Canvas 2D API
// (CanvasLibrary.js), and the page's mouse, touch and visibility events through
// emscripten's html5 API.
//
// SVG sprites are drawn by the browser itself (drawImage of an Image), text with fillText
// in the bundled font, laid out by the same TextLayout as on the desktop; colours, fills,
// turns, letterboxing and the draws' clips follow the SDL backend. The canvas follows its
// CSS size and the device pixel ratio: window pixels here are the canvas's own (device)
// pixels.
//
// The start screen's pictures are ready at the first frame; one that is not yet is left
// out of the frame, which the page's side then keeps off the screen (CanvasLibrary.js),
// and once it arrives PollEvents reports Exposed so the loop draws again.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/video/CanvasMapping.h"
#include "platform/video/Renderer.h"
#include "platform/video/TextLayout.h"

namespace video {

struct CanvasOptions {
    std::string selector = "#canvas";  // the page's canvas element
    float canvasWidth = 1080;          // until SetCanvasSize says otherwise
    float canvasHeight = 1920;
    // Beside a canvas that does not fill the window, where nothing is drawn.
    RGBA letterboxColor{0.10f, 0.08f, 0.07f, 1};
};

class CanvasRenderer final : public Renderer, private TextMeasurer {
  public:
    // nullptr and a message in `error` when the page has no such canvas or no 2D context.
    static std::unique_ptr<CanvasRenderer> Open(const CanvasOptions& options, std::string& error);
    ~CanvasRenderer() override;
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    int WindowWidth() const override { return mapping_.WindowWidth(); }
    int WindowHeight() const override { return mapping_.WindowHeight(); }
    RectF SafeArea() const override { return safeArea_; }

    void SetCanvasSize(float width, float height) override;
    void BeginFrame(RGBA clear) override;
    void DrawSprite(const SpriteDraw& draw) override;
    void DrawText(const TextDraw& draw) override;
    void EndFrame() override;

    // The browser takes the page's pictures (a test's page.screenshot): there is no file
    // to write to here.
    bool Screenshot(const std::string& file, std::string& error) override;

    void PollEvents(std::vector<InputEvent>& out) override;
    // The browser calls the loop once per display refresh; nothing here ever waits.
    void WaitEvents(int) override {}

    bool IsHeadless() const override { return false; }

    // Called at once when the tab is hidden or shown again (the loop pauses then), besides
    // the Hidden and Shown events PollEvents reports.
    void SetVisibilityListener(std::function<void(bool hidden)> listener) {
        visibilityListener_ = std::move(listener);
    }

    const CanvasMapping& Mapping() const { return mapping_; }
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
    explicit CanvasRenderer(const CanvasOptions& options);
    // Follows the canvas's size; true when it changed.
    bool Fit();
    void UpdateSafeArea();

    // The picture's id, and whether it can be drawn now (its aspect when it can).
    struct Picture {
        int id = -1;
        int state = 0;  // 1 ready, 0 loading, -1 failed
        float aspect = 0;
    };
    Picture& PictureFor(const std::string& path);
    // A draw's own clip, if it has one, for what is drawn until EndClip; false when it
    // cuts everything away (nothing is to be drawn then, and no EndClip follows).
    bool BeginClip(const std::optional<RectF>& clip);
    void EndClip(const std::optional<RectF>& clip);
    void DrawSpriteNow(const SpriteDraw& draw);
    void DrawTextNow(const TextDraw& draw);
    void DrawTiled(const SpriteDraw& draw, Picture& picture);

    int Width(const std::string& text, int px, bool bold) override;
    FontMetrics Metrics(int px, bool bold) override;

    CanvasOptions options_;
    float canvasW_, canvasH_;
    CanvasMapping mapping_;
    float pixelRatio_ = 1;
    RectF safeArea_;
    bool inFrame_ = false;
    bool frameLacksPictures_ = false;

    std::unordered_map<std::string, Picture> pictures_;
    std::unordered_map<std::string, int> widths_;   // "px|bold|text" -> pixels
    std::unordered_map<int, FontMetrics> metrics_;  // px * 2 + bold

    std::vector<InputEvent> pending_;
    std::function<void(bool)> visibilityListener_;
    bool hidden_ = false;
    bool mouseDown_ = false;
    std::optional<long> finger_;
};

}  // namespace video
