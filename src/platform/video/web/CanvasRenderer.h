#pragma once
// The browser's drawing: the page's canvas (CanvasWindow) drawn with the Canvas 2D API
// (CanvasLibrary.js).
//
// SVG sprites are drawn by the browser itself (drawImage of an Image), text with fillText
// in the bundled font, laid out by the same TextLayout as on the desktop; colours, fills,
// turns, letterboxing and the draws' clips follow the SDL backend.
//
// The start screen's pictures are ready at the first frame; one that is not yet is left
// out of the frame, which the page's side then keeps off the screen (CanvasLibrary.js),
// and once it arrives the window reports Exposed so the loop draws again.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/video/CanvasMapping.h"
#include "platform/video/Renderer.h"
#include "platform/video/TextLayout.h"
#include "platform/video/web/CanvasWindow.h"

namespace video {

class CanvasRenderer final : public Renderer, private TextMeasurer {
  public:
    // Draws into `window`, which must outlive it.
    explicit CanvasRenderer(CanvasWindow& window) : window_(window) {}
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    // Tells the window too, which maps the pointer onto the canvas drawn.
    void SetCanvasSize(float width, float height) override;
    void BeginFrame(RGBA clear) override;
    void DrawSprite(const SpriteDraw& draw) override;
    void DrawText(const TextDraw& draw) override;
    void EndFrame() override;

    // The browser takes the page's pictures (a test's page.screenshot): there is no file
    // to write to here.
    bool Screenshot(const std::string& file, std::string& error) override;

  private:
    const CanvasMapping& Mapping() const { return window_.Mapping(); }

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

    CanvasWindow& window_;
    bool inFrame_ = false;
    bool frameLacksPictures_ = false;

    std::unordered_map<std::string, Picture> pictures_;
    std::unordered_map<std::string, int> widths_;   // "px|bold|text" -> pixels
    std::unordered_map<int, FontMetrics> metrics_;  // px * 2 + bold
};

}  // namespace video
