#pragma once
// The drawing backend the game talks to, and the input it hears from its window
// (Window.h). Coordinates are canvas units, origin at the bottom-left, y up. The canvas is
// as large as the engine's canvases say (SetCanvasSize): the portrait reference grown to
// the screen's shape. The backend fits it into its window, centred (CanvasMapping), and
// the window maps input back; draws beyond the canvas still reach the window around it,
// so a backdrop can fill it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace video {

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;  // x, y: bottom-left corner in canvas units
    bool operator==(const RectF&) const = default;
};

struct RGBA {
    float r = 1, g = 1, b = 1, a = 1;  // 0..1
    bool operator==(const RGBA&) const = default;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct SpriteDraw {
    std::string spritePath;  // resolved file path of the SVG/PNG; empty draws a flat rectangle
    RectF rect;              // destination before rotation, in canvas units
    RGBA color;              // multiplies the sprite; alpha included
    float rotationDeg = 0;   // about the rect centre, counter-clockwise
    float squashX = 1;       // 0..1: a turn about the vertical axis shows as a horizontal squash
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;  // 0..1, used when fill != None
    bool preserveAspect = false;
    // Above zero: the picture repeats at this size (canvas units) over the rect, the
    // pattern centred on the rect and cut at its edges; no fill, turn or squash then.
    float tileW = 0, tileH = 0;
    // Set: only the part of the draw within this rect (canvas units) reaches the screen;
    // a scroll view's viewport cuts its content so.
    std::optional<RectF> clip = std::nullopt;
    bool operator==(const SpriteDraw&) const = default;
};

enum class TextAlign { Left, Center, Right };

struct TextRun {
    std::string text;  // UTF-8
    RGBA color;
    bool bold = false;
    float size = 0;  // 0: the label's size
    bool operator==(const TextRun&) const = default;
};

struct TextDraw {
    std::vector<TextRun> runs;  // rich text is split into runs; plain text is one run
    RectF rect;
    float fontSize = 48;    // canvas units
    float minFontSize = 0;  // above zero: shrink down to this until the text fits the rect
    TextAlign align = TextAlign::Center;
    bool verticalCenter = true;
    float rotationDeg = 0;
    std::optional<RectF> clip = std::nullopt;  // as a sprite's
    bool operator==(const TextDraw&) const = default;
};

// The part of `r` within `clip`; empty (w or h 0) where they do not meet.
inline RectF Intersection(const RectF& r, const RectF& clip) {
    const float x0 = r.x > clip.x ? r.x : clip.x, y0 = r.y > clip.y ? r.y : clip.y;
    const float x1 = r.x + r.w < clip.x + clip.w ? r.x + r.w : clip.x + clip.w;
    const float y1 = r.y + r.h < clip.y + clip.h ? r.y + r.h : clip.y + clip.h;
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

// Exposed: the picture on the screen is lost or was drawn without something it lacked
// then (a picture still loading); the next frame is to be presented even if unchanged.
// Cancel: the system took the press away (a touch the browser cancels); it ends the press
// without a click.
// Key: one of the keys that stand for a tap, pressed once (a key held down does not
// repeat it).
enum class InputKind { Press, Move, Release, Cancel, Quit, Resized, Hidden, Shown, Exposed, Key };

// Digit: 1 to 9 (`digit`), the main row's or the keypad's. FullScreen: F11 or Alt+Enter.
enum class Key { None, Digit, Enter, Space, Escape, FullScreen };

struct InputEvent {
    InputKind kind;
    float x = 0, y = 0;  // canvas units, for pointer events
    Key key = Key::None;
    int digit = 0;
};

// What draws the frames into a window (Window): one frame at a time, begun, drawn and
// ended, and the last one read back for a screenshot.
class Renderer {
  public:
    virtual ~Renderer() = default;

    // The canvas the coming frames are drawn on, in canvas units; the window maps the
    // pointer onto it too.
    virtual void SetCanvasSize(float width, float height) {
        (void)width;
        (void)height;
    }
    // The coming frame is the first of another scene, whose nodes hold `pictures` (every
    // sprite file, shown or not): what the old one drew and the new one does not may be
    // let go before the new one's pictures are made, and what the new one holds but does
    // not show yet may be made ready for when a panel of it opens.
    virtual void SceneChanged(const std::vector<std::string>& pictures) { (void)pictures; }
    virtual void BeginFrame(RGBA clear) = 0;
    virtual void DrawSprite(const SpriteDraw& draw) = 0;
    virtual void DrawText(const TextDraw& draw) = 0;
    // Presents the frame; with vsync or a frame cap this paces the loop.
    virtual void EndFrame() = 0;

    // Writes the last presented frame as a PNG of the window's size; false and a
    // message in `error` when it cannot.
    virtual bool Screenshot(const std::string& file, std::string& error) = 0;
    // True when the last presented frame left pictures out that were still being made
    // (a frame does not wait long for a slow one): the next frame should be presented
    // even when nothing changed, and a screenshot wants to wait for them.
    virtual bool PicturesPending() const { return false; }
};

}  // namespace video
