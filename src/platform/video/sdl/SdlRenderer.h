#pragma once
// The windowed backend: an SDL2 window, drawing with SDL_Renderer (hardware when
// there is one, the software renderer otherwise), SVG sprites through SDL_image,
// text through SDL_ttf, and mouse and touch input mapped back to the canvas.
//
// Frames are drawn into a texture and copied to the window, so the last presented
// frame can still be read for a screenshot after it has been shown.
//
// A frame that meets sprites not rasterised yet keeps its draws from the first
// such sprite on and issues them in order at EndFrame, so that all its new
// sprites rasterise at once on worker threads rather than one after another.

#include <SDL.h>

#include <array>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/video/CanvasMapping.h"
#include "platform/video/FramePacer.h"
#include "platform/video/Renderer.h"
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
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    float canvasWidth = 1080;
    float canvasHeight = 1920;
    RGBA letterboxColor{0.10f, 0.08f, 0.07f,
                        1};  // the bars beside a canvas that does not fill the window
};

class SdlRenderer final : public Renderer {
  public:
    // nullptr and a message in `error` when no window can be opened:
    // OpenWindow and CreateRenderer in one go.
    static std::unique_ptr<SdlRenderer> Create(const SdlOptions& options, std::string& error);

    // Start-up in two steps, so that work can run beside the renderer's creation,
    // which takes a while. OpenWindow opens the window, so its size is known, and
    // starts opening the fonts on a worker thread. Until CreateRenderer, a frame
    // draws and presents nothing: its sprites and labels only start rasterising
    // on the workers, so the same frame drawn afterwards finds them ready.
    static std::unique_ptr<SdlRenderer> OpenWindow(const SdlOptions& options, std::string& error);
    // False and a message in `error` when there is no renderer or font to draw with.
    bool CreateRenderer(std::string& error);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    int WindowWidth() const override { return mapping_.WindowWidth(); }
    int WindowHeight() const override { return mapping_.WindowHeight(); }

    void BeginFrame(RGBA clear) override;
    void DrawSprite(const SpriteDraw& draw) override;
    void DrawText(const TextDraw& draw) override;
    void EndFrame() override;

    bool Screenshot(const std::string& file, std::string& error) override;

    void PollEvents(std::vector<InputEvent>& out) override;
    void WaitEvents(int timeoutMs) override;

    bool IsHeadless() const override { return false; }

    const CanvasMapping& Mapping() const { return mapping_; }
    const std::string& RendererName() const { return rendererName_; }
    bool HasVsync() const { return vsync_; }
    double FrameCapFps() const { return pacer_.Enabled() ? 1.0 / pacer_.Period() : 0; }
    std::size_t SpriteTextureCount() const { return sprites_ ? sprites_->TextureCount() : 0; }
    std::size_t TextTextureCount() const { return texts_ ? texts_->TextureCount() : 0; }
    SDL_Window* Window() const { return window_; }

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
        float width = 0;
        TextAlign align = TextAlign::Center;
        int px = 0;
    };
    void LabelFor(const TextDraw& draw, Label& label) const;

    explicit SdlRenderer(const SdlOptions& options);
    bool Open(std::string& error);
    bool CreateWhite();
    void UpdateMapping();
    bool EnsureFrameTarget();
    void DestroyFrameTargets();
    PixelRect SpriteRect(const SpriteDraw& draw) const;
    void DrawSpriteNow(const SpriteDraw& draw);
    void DrawTextNow(const TextDraw& draw);
    void DrawTextured(SDL_Texture* texture, PixelRect dst, const SpriteDraw& draw);
    void DrawGeometry(SDL_Texture* texture, PixelRect dst, const SpriteDraw& draw,
                      const std::vector<PointF>& uv, const std::vector<int>& indices);
    PointF PointerToWindowPixels(float x, float y) const;
    static double Now();
    void CheckVsync();

    SdlOptions options_;
    bool videoInit_ = false, ttfInit_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    bool vsync_ = false;
    FramePacer pacer_;
    int refreshRate_ = 60;
    int vsyncCheckFrames_ = 0;
    double vsyncCheckStart_ = 0;

    CanvasMapping mapping_;
    // Drawn into in turn; `last_` holds the most recently presented frame.
    std::array<SDL_Texture*, 2> frames_{nullptr, nullptr};
    int current_ = 0, last_ = -1;
    bool inFrame_ = false;
    bool noTargets_ = false;
    SDL_Texture* white_ = nullptr;

    // Destroyed after the caches, whose prefetches it runs.
    std::unique_ptr<WorkerPool> workers_;
    std::future<Fonts> fonts_;              // until CreateRenderer takes them
    std::vector<Label> labelsToPrerender_;  // drawn before there was a renderer
    std::unique_ptr<SpriteCache> sprites_;
    std::unique_ptr<TextCache> texts_;
    // The rest of a frame that met a sprite still rasterising, in drawing order.
    bool deferring_ = false;
    std::vector<std::variant<SpriteDraw, TextDraw>> deferred_;

    bool hidden_ = false;
    bool mouseDown_ = false;
    std::optional<SDL_FingerID> finger_;
};

}  // namespace video
