#pragma once
// The windowed backend's drawing: SDL_Renderer into an SdlWindow (hardware when there is
// one, the software renderer otherwise), SVG sprites through SDL_image, text through
// SDL_ttf.
//
// Frames are drawn into a texture and copied to the window, so the last presented
// frame can still be read for a screenshot after it has been shown.
//
// Everything is drawn with one drawing state where the renderer allows: flat
// rectangles are the white texture stretched and tinted, like the text, and a whole
// frame starts with a clear. A GL that draws on the processor compiles the pixel code
// of each state the first time it is used, and the first frame waits for all of it.
//
// A frame's draws are kept as they come and issued at EndFrame, so that all its
// new sprites rasterise at once on worker threads rather than one after another.
// Only what changed is drawn again: the draws are compared with the frame on the
// screen (DamageTracker), the window areas where a draw differs (where it was and where
// it is) are cleared and every draw that reaches into them is issued again, clipped to
// them.
// Everything else stays as it is in the frame texture. A clipped draw leaves the
// same pixels as an unclipped one: the software renderer, whose scaled copies
// would sample differently once clipped, copies pictures at their drawn size
// (made once from the rasterised size and kept while they are drawn). A copy
// that the next frame does not draw again goes at once: a picture tweened
// through its sizes would otherwise hold a copy for every one of them.
//
// A draw with a clip of its own (a scroll view's viewport) is cut to it on whole
// pixels, by the same clip rectangle as a redrawn area (the two intersected); the
// window pixels it may touch, and so what it dirties, end at its clip.

#include <SDL.h>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/video/CanvasMapping.h"
#include "platform/video/DamageTracker.h"
#include "platform/video/FramePacer.h"
#include "platform/video/WindowRenderer.h"
#include "platform/video/sdl/SdlWindow.h"
#include "platform/video/sdl/SpriteCache.h"
#include "platform/video/sdl/TextCache.h"
#include "platform/video/sdl/WorkerPool.h"

namespace video {

struct SdlOptions {
    int windowWidth = 540;  // pixels; portrait
    int windowHeight = 960;
    std::string title = "Order Up";
    bool vsync = true;               // asked for; without it the frame cap paces the loop
    std::optional<int> frameCapFps;  // unset: the display's refresh rate (60 if unknown)
    bool pacing = true;              // false: neither vsync nor a cap (benchmarks)
    bool softwareOnly = false;       // skip the hardware renderer (pixel-exact tests)
    // Keep a GL that is drawn on the processor; otherwise SDL's software renderer,
    // which draws the same for a fraction of the memory and time, takes its place.
    bool softwareGl = false;
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    float canvasWidth = 1080;  // until SetCanvasSize says otherwise
    float canvasHeight = 1920;
    // Beside a canvas that does not fill the window, where nothing is drawn.
    RGBA letterboxColor{0.10f, 0.08f, 0.07f, 1};

    SdlWindowOptions Window() const {
        return {windowWidth, windowHeight, title, canvasWidth, canvasHeight};
    }
};

class SdlRenderer final : public WindowRenderer {
  public:
    // Start-up in two steps, so that work can run beside the renderer's creation,
    // which takes a while. OpenWindow opens the window, so its size is known, and
    // the renderer for it starts opening the fonts on a worker thread. Until
    // CreateRenderer, a frame draws and presents nothing: its sprites and labels only
    // start rasterising on the workers, so the same frame drawn afterwards finds them
    // ready. Nulls and a message in `error` when no window can be opened.
    static OpenedWindow OpenWindow(const SdlOptions& options, std::string& error);
    // The first step for a window that is open already, which must outlive the renderer.
    static std::unique_ptr<SdlRenderer> Prepare(SdlWindow& window, const SdlOptions& options);
    // A window of the renderer's own and the renderer in one go (tests, benchmarks);
    // nullptr and a message in `error` when either cannot be made.
    static std::unique_ptr<SdlRenderer> Create(const SdlOptions& options, std::string& error);
    // False and a message in `error` when there is no renderer or font to draw with.
    bool CreateRenderer(std::string& error) override;
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Tells the window too, which maps the pointer onto the canvas drawn.
    void SetCanvasSize(float width, float height) override;
    // The pictures of the old scene go at the new one's first frame, before its own are
    // made: a screen change then needs the room of one screen's pictures, not two. Those
    // the new scene holds but does not draw yet (its panels) and that were drawn before
    // are rasterised again on the workers after that frame, so a panel opening finds
    // them made.
    void SceneChanged(const std::vector<std::string>& pictures) override {
        sceneChanged_ = true;
        scenePictures_ = pictures;
    }
    void BeginFrame(RGBA clear) override;
    void DrawSprite(const SpriteDraw& draw) override;
    void DrawText(const TextDraw& draw) override;
    void EndFrame() override;

    bool Screenshot(const std::string& file, std::string& error) override;
    bool PicturesPending() const override;

    // The window drawn into.
    SdlWindow& Window() const { return window_; }
    const CanvasMapping& Mapping() const { return window_.Mapping(); }
    const std::string& RendererName() const { return rendererName_; }
    bool HasVsync() const { return vsync_; }
    double FrameCapFps() const { return pacer_.Enabled() ? 1.0 / pacer_.Period() : 0; }
    std::size_t SpriteTextureCount() const { return sprites_ ? sprites_->TextureCount() : 0; }
    std::size_t TextTextureCount() const { return texts_ ? texts_->TextureCount() : 0; }
    // Pictures the software renderer holds at a drawn size (see above).
    std::size_t ExactCopyCount() const { return exact_.size(); }
    // Bytes of the pictures held (textures, copies at drawn sizes and rasters made ready
    // for a panel of the scene), and what the frame on the screen draws of them: each
    // picture at each size it is drawn at, once.
    std::size_t HeldPictureBytes() const;
    std::size_t DrawnPictureBytes() const;
    // Window pixels the last frame drew again: all of them for a frame drawn in
    // full, none for a frame that changed nothing.
    std::size_t RedrawnPixels() const { return redrawnPixels_; }

  private:
    // Fonts opened on a worker: the cache, or the reason there is none.
    struct Fonts {
        bool ttfStarted = false;
        std::unique_ptr<TextCache> texts;
        std::string error;
    };
    static Fonts OpenFonts(const std::string& regularPath, const std::string& boldPath);
    // A label as laid out in window pixels.
    struct Label {
        std::vector<StyledRun> runs;
        float width = 0, height = 0;
        TextAlign align = TextAlign::Center;
        int px = 0;
        int minPx = 0;  // above zero: shrinks to fit the box
        TextBlock Layout(TextMeasurer& measurer) const;
    };
    void LabelFor(const TextDraw& draw, Label& label) const;

    SdlRenderer(SdlWindow& window, const SdlOptions& options,
                std::unique_ptr<SdlWindow> own = nullptr);
    void Prepare();
    bool CreateWhite();
    // The system took the frame copy (TargetsReset) or every texture (DeviceReset) away.
    void Reset(SdlEvents::Effect what);
    int WindowWidth() const { return Mapping().WindowWidth(); }
    int WindowHeight() const { return Mapping().WindowHeight(); }
    bool EnsureFrameTarget();
    void DestroyFrameTargets();
    PixelRect SpriteRect(const SpriteDraw& draw) const;
    // A draw of the frame being made or of the one on the screen, and the window
    // pixels it may touch, worked out when first needed.
    struct Recorded {
        std::variant<SpriteDraw, TextDraw> draw;
        SDL_Rect bounds{0, 0, 0, 0};
        bool bounded = false;
        bool leftOut = false;  // its picture was still being made when it was drawn
    };
    const SDL_Rect& BoundsOf(Recorded& recorded);
    // A draw's own clip on whole window pixels.
    SDL_Rect ClipPixels(const RectF& clip) const;
    // The clip rectangle drawing goes through now (none: the whole target).
    void SetClip(const SDL_Rect* clip);
    SDL_Rect SpriteBounds(const SpriteDraw& draw) const;
    SDL_Rect TextBounds(const TextDraw& draw);
    // Collects the areas where the new frame differs from the one on the screen;
    // false when it is cheaper, or the only way, to draw it all.
    bool FindChanges();
    Recorded& NextRecord();
    // Fills the window (within the clip) with the clear and letterbox colours.
    void ClearArea();
    // The frame's draws within `area` (the whole window for null).
    void DrawArea(const SDL_Rect* area);
    // The software renderer's copy of `source` (of the picture at `path`) at exactly
    // w x h pixels (see above); null when none can be made.
    SDL_Texture* ExactCopy(SDL_Texture* source, int sourceW, int sourceH, const std::string& path,
                           int w, int h);
    void DropExactCopies(bool all);
    // Textures of pictures the frame being drawn does not use.
    void ReleaseUndrawnPictures();
    void DrawSpriteNow(const SpriteDraw& draw);
    void DrawTextNow(const TextDraw& draw);
    void DrawTextured(SDL_Texture* texture, int textureW, int textureH, PixelRect dst,
                      const SpriteDraw& draw);
    void FillFlat(const SDL_FRect& rect, SDL_Color color);
    void DrawTiled(const SpriteDraw& draw);
    void DrawGeometry(SDL_Texture* texture, PixelRect dst, const SpriteDraw& draw,
                      const std::vector<PointF>& uv, const std::vector<int>& indices);
    static double Now();
    void CheckVsync();

    // Create's window, made before the renderer and gone after it.
    std::unique_ptr<SdlWindow> ownWindow_;
    SdlWindow& window_;
    SdlOptions options_;
    bool ttfInit_ = false;
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    bool vsync_ = false;
    FramePacer pacer_;
    int refreshRate_ = 60;
    int vsyncCheckFrames_ = 0;
    double vsyncCheckStart_ = 0;

    // The frame on the screen: drawn into, copied to the window, read by screenshots.
    SDL_Texture* target_ = nullptr;
    bool targetHolds_ = false;  // it holds the frame on the screen
    bool presented_ = false;    // a frame has been presented since it was made
    bool inFrame_ = false;
    bool noTargets_ = false;
    SDL_Texture* white_ = nullptr;

    // Destroyed after the caches, whose prefetches it runs.
    std::unique_ptr<WorkerPool> workers_;
    std::future<Fonts> fonts_;              // until CreateRenderer takes them
    std::vector<Label> labelsToPrerender_;  // drawn before there was a renderer
    std::unique_ptr<SpriteCache> sprites_;
    std::unique_ptr<TextCache> texts_;
    // The frame being made and the one on the screen, in drawing order.
    std::vector<Recorded> drawing_, onScreen_;  // slots in use: the counts
    std::size_t drawingCount_ = 0, onScreenCount_ = 0;
    RGBA drawingClear_, onScreenClear_;
    CanvasMapping onScreenMapping_;
    DamageTracker damage_;
    // The clip rectangle set on the renderer: the area being drawn again, cut further
    // by the clip of the draw being issued; none when `clipped_` is false.
    SDL_Rect clip_{0, 0, 0, 0};
    bool clipped_ = false;
    std::size_t redrawnPixels_ = 0;
    // Software renderer only: pictures at their drawn size, by picture and size.
    bool exactCopies_ = false;
    struct ExactTexture {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsedFrame = 0;
        std::uint64_t madeFrame = 0;
        std::size_t bytes = 0;
    };
    std::unordered_map<std::string, ExactTexture> exact_;
    std::string exactKey_;
    std::uint64_t frameNumber_ = 0;
    bool sceneChanged_ = false;
    std::unordered_set<std::string> framePictures_;  // ReleaseUndrawnPictures' scratch
    std::vector<std::string> scenePictures_;         // until the scene's first frame ends
};

}  // namespace video
