#include "platform/video/sdl/SdlRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/video/TilePattern.h"
#include "platform/video/sdl/PngFile.h"
#include "platform/video/sdl/RendererChoice.h"

namespace video {
namespace {

constexpr float kPi = 3.14159265358979f;

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToColor(const RGBA& c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

void Quad(float u0, float v0, float u1, float v1, std::vector<PointF>& uv,
          std::vector<int>& indices) {
    uv = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    indices = {0, 1, 2, 0, 2, 3};
}

// A pie from 12 o'clock clockwise over `amount` of a turn, as a fan from the
// centre to points on the rect's edge, in rect coordinates (0..1, v down). The
// angles are taken in the unit square, so the corners sit at the eighths.
void RadialFan(float amount, std::vector<PointF>& uv, std::vector<int>& indices) {
    auto edge = [](float turn) {
        const float a = turn * 2 * kPi;
        const float dx = std::sin(a), dy = -std::cos(a);
        const float m = std::max(std::abs(dx), std::abs(dy));
        return PointF{(dx / m + 1) * 0.5f, (dy / m + 1) * 0.5f};
    };
    uv.clear();
    indices.clear();
    uv.push_back({0.5f, 0.5f});
    uv.push_back(edge(0));
    for (float corner : {0.125f, 0.375f, 0.625f, 0.875f})
        if (corner < amount) uv.push_back(edge(corner));
    uv.push_back(edge(amount));
    for (int i = 1; i + 1 < static_cast<int>(uv.size()); ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i + 1);
    }
}

// The canvas area on whole pixels: the window around it, where nothing may be
// drawn, is cleared to the letterbox colour.
SDL_Rect CanvasArea(const CanvasMapping& m) {
    const PixelRect v = m.Viewport();
    const int x0 = static_cast<int>(std::lround(v.x)), y0 = static_cast<int>(std::lround(v.y));
    const int x1 = static_cast<int>(std::lround(v.x + v.w)),
              y1 = static_cast<int>(std::lround(v.y + v.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelBox ToBox(const SDL_Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

int WholePixels(float v) {
    return std::max(1, static_cast<int>(std::lround(v)));
}

// Whole pixels around a box, with a margin for rounding and smoothed edges.
SDL_Rect Enclosing(float x0, float y0, float x1, float y1) {
    constexpr int kMargin = 2;
    const int left = static_cast<int>(std::floor(x0)) - kMargin;
    const int top = static_cast<int>(std::floor(y0)) - kMargin;
    const int right = static_cast<int>(std::ceil(x1)) + kMargin;
    const int bottom = static_cast<int>(std::ceil(y1)) + kMargin;
    return {left, top, right - left, bottom - top};
}

// The box around `r` turned by `degrees` about `centre`.
SDL_Rect TurnedBounds(float x0, float y0, float x1, float y1, float degrees, SDL_FPoint centre) {
    if (degrees == 0) return Enclosing(x0, y0, x1, y1);
    const float a = degrees * kPi / 180.0f, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const float mx = (x0 + x1) * 0.5f - centre.x, my = (y0 + y1) * 0.5f - centre.y;
    const float hw = x1 - x0, hh = y1 - y0;
    // Where the box's own centre goes, and its half extents once turned.
    const float ca = std::cos(a), sa = std::sin(a);
    const float cx = centre.x + mx * ca + my * sa, cy = centre.y - mx * sa + my * ca;
    const float ex = (hw * c + hh * s) * 0.5f, ey = (hw * s + hh * c) * 0.5f;
    return Enclosing(cx - ex, cy - ey, cx + ex, cy + ey);
}

// Pictures copied at their drawn size are kept this many frames after their last use.
constexpr std::uint64_t kExactCopyFrames = 30;

// The longest a frame waits for the sprite workers: pictures not made by then are drawn
// in a later frame, so one that takes seconds (an SVG of 60,000 paths) holds no frame,
// the first one included, for longer than this.
constexpr double kPictureWaitSeconds = 0.25;

}  // namespace

OpenedWindow SdlRenderer::OpenWindow(const SdlOptions& options, std::string& error) {
    OpenedWindow opened;
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(options.Window(), error);
    if (!window) return opened;
    opened.renderer = Prepare(*window, options);
    opened.window = std::move(window);
    return opened;
}

std::unique_ptr<SdlRenderer> SdlRenderer::Prepare(SdlWindow& window, const SdlOptions& options) {
    std::unique_ptr<SdlRenderer> renderer(new SdlRenderer(window, options));
    renderer->Prepare();
    return renderer;
}

std::unique_ptr<SdlRenderer> SdlRenderer::Create(const SdlOptions& options, std::string& error) {
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(options.Window(), error);
    if (!window) return nullptr;
    SdlWindow& drawnInto = *window;
    std::unique_ptr<SdlRenderer> renderer(new SdlRenderer(drawnInto, options, std::move(window)));
    renderer->Prepare();
    if (!renderer->CreateRenderer(error)) return nullptr;
    return renderer;
}

SdlRenderer::SdlRenderer(SdlWindow& window, const SdlOptions& options,
                         std::unique_ptr<SdlWindow> own)
    : ownWindow_(std::move(own)), window_(window), options_(options) {}

SdlRenderer::~SdlRenderer() {
    // Textures belong to the renderer and fonts to SDL_ttf: release them first.
    sprites_.reset();
    if (fonts_.valid()) {
        Fonts fonts = fonts_.get();
        ttfInit_ = fonts.ttfStarted;
    }
    texts_.reset();
    workers_.reset();
    DropExactCopies(true);
    DestroyFrameTargets();
    if (white_) SDL_DestroyTexture(white_);
    window_.AttachRenderer(nullptr, nullptr);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (ttfInit_) TTF_Quit();
}

// Runs on a worker: SDL_ttf is used nowhere else until CreateRenderer takes the result.
SdlRenderer::Fonts SdlRenderer::OpenFonts(const std::string& regularPath,
                                          const std::string& boldPath) {
    Fonts fonts;
    if (TTF_Init() != 0) {
        fonts.error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return fonts;
    }
    fonts.ttfStarted = true;
    auto texts = std::make_unique<TextCache>();
    if (texts->LoadFonts(regularPath, boldPath, fonts.error)) fonts.texts = std::move(texts);
    return fonts;
}

void SdlRenderer::Prepare() {
    workers_ = std::make_unique<WorkerPool>(WorkerPool::DefaultThreads());
    fonts_ = workers_->Submit([regular = options_.fontPath, bold = options_.boldFontPath] {
        return OpenFonts(regular, bold);
    });
    // Before any worker decodes a picture: starting an image format is not thread-safe.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        core::Log::Warningf("video: PNG support did not start: {}", IMG_GetError());
    // The renderer's texture size limit is not known yet; SetRenderer applies it.
    sprites_ = std::make_unique<SpriteCache>(nullptr, 4096, workers_.get());
    sprites_->SetFrameWait(kPictureWaitSeconds);
}

namespace {

// What the current GL context says it is; empty when there is none to ask.
std::string GlRendererName() {
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* text = getString(kGlRenderer);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

}  // namespace

bool SdlRenderer::CreateRenderer(std::string& error) {
    if (renderer_) return true;
    const bool wantVsync = options_.vsync && options_.pacing;
    // The software renderer draws into the window's surface, which SDL would hand to
    // the screen through a GL renderer of its own: where GL is drawn on the
    // processor too (no GPU, or no display at all), that costs as much again as the
    // drawing. These window systems take the surface as it is. A setting of the
    // player's own (the environment) still wins.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool software =
        options_.softwareOnly || (asked && SDL_strcasecmp(asked, "software") == 0);
    const bool surfaceAsItIs =
        driver && (SDL_strcmp(driver, "x11") == 0 || SDL_strcmp(driver, "offscreen") == 0);
    if (software && surfaceAsItIs) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = window_.Handle();
    if (!options_.softwareOnly) {
        renderer_ = SDL_CreateRenderer(window, -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                           (wantVsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!renderer_)
            core::Log::Infof("video: no hardware renderer ({}); drawing in software",
                             SDL_GetError());
    }
    if (renderer_) {
        SDL_RendererInfo made{};
        SDL_GetRendererInfo(renderer_, &made);
        const std::string name = made.name ? made.name : "";
        const RendererChoice choice =
            ChooseRenderer({asked ? asked : "", name, IsGlDriver(name) ? GlRendererName() : "",
                            options_.softwareGl});
        core::Log::Infof("video: renderer chosen: {}", choice.reason);
        if (choice.software) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            if (surfaceAsItIs) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
    if (!renderer_)
        renderer_ =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    rendererName_ = info.name ? info.name : "unknown";
    exactCopies_ = rendererName_ == "software";
    vsync_ = wantVsync && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // An offscreen surface has no display to wait for, whatever the renderer says.
    if (driver && SDL_strcmp(driver, "offscreen") == 0) vsync_ = false;

    if (options_.pacing) {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0)
            refreshRate_ = mode.refresh_rate;
        if (refreshRate_ <= 0) refreshRate_ = 60;
        // With vsync the display paces us; a cap asked for explicitly still holds.
        if (!vsync_)
            pacer_.SetRate(options_.frameCapFps.value_or(refreshRate_));
        else if (options_.frameCapFps)
            pacer_.SetRate(*options_.frameCapFps);
    }

    Fonts fonts = fonts_.get();
    ttfInit_ = fonts.ttfStarted;
    if (!fonts.texts) {
        error = fonts.error;
        return false;
    }
    texts_ = std::move(fonts.texts);
    texts_->SetRenderer(renderer_);
    sprites_->SetRenderer(renderer_,
                          std::min(info.max_texture_width > 0 ? info.max_texture_width : 4096,
                                   info.max_texture_height > 0 ? info.max_texture_height : 4096));

    if (!CreateWhite()) {
        error = std::string("cannot create a texture: ") + SDL_GetError();
        return false;
    }

    window_.AttachRenderer(renderer_, [this](SdlEvents::Effect what) { Reset(what); });
    window_.FollowSize();
    EnsureFrameTarget();
    // Creating a hardware renderer may recreate the window, which queues a
    // hide and a show that are not the player's doing.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    core::Log::Infof("video: {} renderer, window {}x{} pixels, vsync {}, frame cap {}",
                     rendererName_, WindowWidth(), WindowHeight(), vsync_ ? "on" : "off",
                     pacer_.Enabled() ? std::to_string(std::lround(FrameCapFps())) + " fps"
                                      : std::string("none"));
    return true;
}

bool SdlRenderer::CreateWhite() {
    if (white_) SDL_DestroyTexture(white_);
    // Flat rectangles that turn or fill go through the textured paths with this.
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!white_) return false;
    const Uint32 opaqueWhite = 0xffffffffu;
    SDL_UpdateTexture(white_, nullptr, &opaqueWhite, 4);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    // On a GL, the text's state: stretched, one pixel is the same colour filtered or not.
    // The software renderer has no states to share, and filtered it would soften the
    // edges of turned rectangles.
    if (!exactCopies_) SDL_SetTextureScaleMode(white_, SDL_ScaleModeLinear);
    return true;
}

void SdlRenderer::SetCanvasSize(float width, float height) {
    window_.SetCanvasSize(width, height);
}

void SdlRenderer::DestroyFrameTargets() {
    if (target_) SDL_DestroyTexture(target_);
    target_ = nullptr;
    targetHolds_ = presented_ = false;
}

bool SdlRenderer::EnsureFrameTarget() {
    // Made when it is first drawn into, and remade when the window has resized.
    if (noTargets_) return false;
    SDL_Texture*& target = target_;
    if (target) {
        int w = 0, h = 0;
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
        if (w == WindowWidth() && h == WindowHeight()) return true;
        SDL_DestroyTexture(target);
        target = nullptr;
        targetHolds_ = presented_ = false;
    }
    target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               WindowWidth(), WindowHeight());
    if (!target) {
        // Draw straight to the window from now on; only screenshots are lost.
        core::Log::Warningf(
            "video: the {} renderer has no render targets ({}); screenshots are off", rendererName_,
            SDL_GetError());
        DestroyFrameTargets();
        noTargets_ = true;
        return false;
    }
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    return true;
}

void SdlRenderer::BeginFrame(RGBA clear) {
    window_.FollowSize();
    drawingCount_ = 0;
    drawingClear_ = clear;
    inFrame_ = true;  // before the renderer, only to prefetch its sprites
}

void SdlRenderer::ClearArea() {
    // Nothing is clipped to the canvas: whatever reaches past it (a backdrop made for
    // the room beside a column) shows in the window around it.
    const SDL_Rect area = CanvasArea(Mapping());
    const SDL_Color c = ToColor(drawingClear_);
    const SDL_Color bars = ToColor(options_.letterboxColor);
    const bool letterboxed =
        area.x > 0 || area.y > 0 || area.w < WindowWidth() || area.h < WindowHeight();
    const SDL_Color behind = letterboxed ? bars : c;
    if (!clipped_) {
        SDL_SetRenderDrawColor(renderer_, behind.r, behind.g, behind.b, 255);
        SDL_RenderClear(renderer_);
    } else {
        // A clear would ignore the area being drawn again.
        const SDL_FRect window{0, 0, static_cast<float>(WindowWidth()),
                               static_cast<float>(WindowHeight())};
        FillFlat(window, {behind.r, behind.g, behind.b, 255});
    }
    if (letterboxed)
        FillFlat({static_cast<float>(area.x), static_cast<float>(area.y),
                  static_cast<float>(area.w), static_cast<float>(area.h)},
                 {c.r, c.g, c.b, 255});
}

void SdlRenderer::FillFlat(const SDL_FRect& rect, SDL_Color c) {
    if (exactCopies_) {
        // The software renderer fills faster than it stretches, and has no states to build.
        // An opaque fill is written straight, the same pixels as blended, at memset speed.
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        // On the pixels whose centres it covers, as a GL fills it (SDL would round
        // the position and the size down, and miss the last row of a full window).
        const int left = static_cast<int>(std::lround(rect.x)),
                  top = static_cast<int>(std::lround(rect.y));
        const SDL_Rect whole{left, top, static_cast<int>(std::lround(rect.x + rect.w)) - left,
                             static_cast<int>(std::lround(rect.y + rect.h)) - top};
        if (whole.w > 0 && whole.h > 0) SDL_RenderFillRect(renderer_, &whole);
        return;
    }
    SDL_SetTextureColorMod(white_, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(white_, c.a);
    SDL_RenderCopyF(renderer_, white_, nullptr, &rect);
}

SdlRenderer::Recorded& SdlRenderer::NextRecord() {
    // Slots are reused, so the draws' strings keep their buffers from frame to frame.
    if (drawingCount_ == drawing_.size()) drawing_.emplace_back();
    Recorded& r = drawing_[drawingCount_++];
    r.bounded = false;
    r.leftOut = false;
    return r;
}

SDL_Rect SdlRenderer::SpriteBounds(const SpriteDraw& d) const {
    // Fitting and squashing only shrink the picture inside its rect.
    const PixelRect dst = Mapping().ToWindow(d.rect);
    return TurnedBounds(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, d.rotationDeg,
                        {dst.x + dst.w * 0.5f, dst.y + dst.h * 0.5f});
}

SDL_Rect SdlRenderer::TextBounds(const TextDraw& d) {
    const PixelRect box = Mapping().ToWindow(d.rect);
    static thread_local Label label;
    LabelFor(d, label);
    const TextBlock block = label.Layout(*texts_);
    const float top = d.verticalCenter ? box.y + (box.h - block.height) * 0.5f : box.y;
    // Text may run past its rect; glyphs may reach a little past their advance.
    float x0 = box.x, x1 = box.x + box.w;
    float y0 = std::min(box.y, top), y1 = std::max(box.y + box.h, top + block.height);
    for (const PlacedText& piece : block.pieces) {
        const float slack = static_cast<float>(piece.px) * 0.25f;
        x0 = std::min(x0, box.x + piece.x - slack);
        x1 = std::max(x1, box.x + piece.x + piece.width + slack);
        y0 = std::min(y0, top + piece.y - slack);
        y1 = std::max(y1, top + piece.y + static_cast<float>(piece.px) * 1.5f + slack);
    }
    return TurnedBounds(x0, y0, x1, y1, d.rotationDeg,
                        {box.x + box.w * 0.5f, box.y + box.h * 0.5f});
}

SDL_Rect SdlRenderer::ClipPixels(const RectF& clip) const {
    const PixelRect p = Mapping().ClipToWindow(clip);
    return {static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.w),
            static_cast<int>(p.h)};
}

namespace {
const std::optional<RectF>& ClipOf(const std::variant<SpriteDraw, TextDraw>& draw) {
    if (const auto* sprite = std::get_if<SpriteDraw>(&draw)) return sprite->clip;
    return std::get<TextDraw>(draw).clip;
}
}  // namespace

const SDL_Rect& SdlRenderer::BoundsOf(Recorded& r) {
    if (!r.bounded) {
        if (const auto* sprite = std::get_if<SpriteDraw>(&r.draw))
            r.bounds = SpriteBounds(*sprite);
        else
            r.bounds = TextBounds(std::get<TextDraw>(r.draw));
        // Nothing of a clipped draw reaches past its clip: a change of what it hides
        // dirties nothing.
        if (const std::optional<RectF>& clip = ClipOf(r.draw)) {
            const SDL_Rect cut = ClipPixels(*clip);
            if (!SDL_IntersectRect(&r.bounds, &cut, &r.bounds)) r.bounds = {0, 0, 0, 0};
        }
        r.bounded = true;
    }
    return r.bounds;
}

void SdlRenderer::SetClip(const SDL_Rect* clip) {
    if (!clip && !clipped_) return;
    if (clip && clipped_ && SDL_RectEquals(clip, &clip_)) return;
    clipped_ = clip != nullptr;
    if (clip) clip_ = *clip;
    SDL_RenderSetClipRect(renderer_, clip ? &clip_ : nullptr);
}

bool SdlRenderer::FindChanges() {
    damage_.Start(WindowWidth(), WindowHeight());
    const CanvasMapping& was = onScreenMapping_;
    const CanvasMapping& now = Mapping();
    if (!targetHolds_ || !(drawingClear_ == onScreenClear_) ||
        was.WindowWidth() != now.WindowWidth() || was.WindowHeight() != now.WindowHeight() ||
        was.Scale() != now.Scale() || was.CanvasWidth() != now.CanvasWidth() ||
        was.CanvasHeight() != now.CanvasHeight())
        return false;
    damage_.Compare(
        drawingCount_, onScreenCount_,
        [this](size_t i) {
            // A draw whose picture was still on its way is drawn again: it may be there now.
            if (!(drawing_[i].draw == onScreen_[i].draw) || onScreen_[i].leftOut) return false;
            drawing_[i].bounds = onScreen_[i].bounds;
            drawing_[i].bounded = onScreen_[i].bounded;
            return true;
        },
        [this](size_t i) { return ToBox(BoundsOf(drawing_[i])); },
        [this](size_t i) { return ToBox(BoundsOf(onScreen_[i])); });
    return damage_.PaysToClip();
}

void SdlRenderer::DrawArea(const SDL_Rect* area) {
    // The renderer's clip may have been dropped since it was last set (a change of target).
    clipped_ = true;
    SetClip(nullptr);
    SetClip(area);
    ClearArea();
    for (size_t i = 0; i < drawingCount_; ++i) {
        Recorded& r = drawing_[i];
        const SDL_Rect& bounds = BoundsOf(r);
        if (area && !SDL_HasIntersection(&bounds, area)) continue;
        if (const std::optional<RectF>& clip = ClipOf(r.draw)) {
            SDL_Rect cut = ClipPixels(*clip);
            if (area && !SDL_IntersectRect(&cut, area, &cut)) continue;
            if (cut.w <= 0 || cut.h <= 0) continue;
            SetClip(&cut);
        } else {
            SetClip(area);
        }
        if (const auto* sprite = std::get_if<SpriteDraw>(&r.draw)) {
            const int leftOut = sprites_->LeftOut();
            DrawSpriteNow(*sprite);
            r.leftOut = r.leftOut || sprites_->LeftOut() != leftOut;
        } else
            DrawTextNow(std::get<TextDraw>(r.draw));
    }
    SetClip(nullptr);
}

SDL_Texture* SdlRenderer::ExactCopy(SDL_Texture* source, int sourceW, int sourceH,
                                    const std::string& path, int w, int h) {
    exactKey_.assign(path);
    exactKey_ += '|';
    exactKey_ += std::to_string(sourceW) + 'x' + std::to_string(sourceH) + '>' + std::to_string(w) +
                 'x' + std::to_string(h);
    if (auto it = exact_.find(exactKey_); it != exact_.end()) {
        it->second.lastUsedFrame = frameNumber_;
        return it->second.texture;
    }
    SDL_Texture* copy =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_SetRenderTarget(renderer_, copy);
    SDL_RenderCopy(renderer_, source, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, previous);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    // Changing the target dropped the clip.
    SDL_RenderSetClipRect(renderer_, clipped_ ? &clip_ : nullptr);
    exact_.emplace(exactKey_, ExactTexture{copy, frameNumber_, frameNumber_,
                                           static_cast<std::size_t>(w) * std::size_t(h) * 4u});
    return copy;
}

void SdlRenderer::ReleaseUndrawnPictures() {
    framePictures_.clear();
    for (size_t i = 0; i < drawingCount_; ++i)
        if (const auto* sprite = std::get_if<SpriteDraw>(&drawing_[i].draw))
            if (!sprite->spritePath.empty()) framePictures_.insert(sprite->spritePath);
    sprites_->ReleaseUnless(
        [this](const std::string& path) { return framePictures_.count(path) > 0; });
    for (auto it = exact_.begin(); it != exact_.end();) {
        // Keyed by the picture's path, then '|'.
        const std::string path = it->first.substr(0, it->first.rfind('|'));
        if (framePictures_.count(path)) {
            ++it;
        } else {
            SDL_DestroyTexture(it->second.texture);
            it = exact_.erase(it);
        }
    }
}

void SdlRenderer::DropExactCopies(bool all) {
    for (auto it = exact_.begin(); it != exact_.end();) {
        const ExactTexture& copy = it->second;
        // Drawn only in the frame that made it: a size in passing, as a tween's are.
        const bool passing = copy.lastUsedFrame == copy.madeFrame && copy.madeFrame < frameNumber_;
        if (all || passing || copy.lastUsedFrame + kExactCopyFrames < frameNumber_) {
            SDL_DestroyTexture(it->second.texture);
            it = exact_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t SdlRenderer::HeldPictureBytes() const {
    std::size_t bytes = sprites_ ? sprites_->TextureBytes() + sprites_->PreparedBytes() : 0;
    for (const auto& [key, copy] : exact_) bytes += copy.bytes;
    return bytes;
}

std::size_t SdlRenderer::DrawnPictureBytes() const {
    std::unordered_set<std::string> seen;
    std::size_t bytes = 0;
    for (size_t i = 0; i < onScreenCount_; ++i) {
        const auto* d = std::get_if<SpriteDraw>(&onScreen_[i].draw);
        if (!d || d->spritePath.empty()) continue;
        const PixelRect r = SpriteRect(*d);
        const int w = WholePixels(r.w), h = WholePixels(r.h);
        if (w <= 0 || h <= 0) continue;
        if (seen.insert(d->spritePath + '|' + std::to_string(w) + 'x' + std::to_string(h)).second)
            bytes += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
    }
    return bytes;
}

PixelRect SdlRenderer::SpriteRect(const SpriteDraw& d) const {
    // A tiled picture is rasterised at the size of one tile.
    if (d.tileW > 0 && d.tileH > 0) {
        const TilePattern pattern = TilePattern::Of(d, Mapping());
        return {0, 0, static_cast<float>(pattern.tileW), static_cast<float>(pattern.tileH)};
    }
    const PixelRect dst = Mapping().ToWindow(d.rect);
    return d.preserveAspect ? FitAspect(dst, sprites_->Aspect(d.spritePath)) : dst;
}

void SdlRenderer::DrawSprite(const SpriteDraw& d) {
    if (!inFrame_ || d.color.a <= 0 || d.rect.w <= 0 || d.rect.h <= 0 || d.squashX == 0) return;
    if (d.fill != FillMethod::None && d.fillAmount <= 0) return;
    if (!d.spritePath.empty()) {
        const PixelRect dst = SpriteRect(d);
        sprites_->Prefetch(d.spritePath, dst.w, dst.h);
    }
    if (renderer_) NextRecord().draw = d;
}

void SdlRenderer::DrawSpriteNow(const SpriteDraw& d) {
    if (d.tileW > 0 && d.tileH > 0 && !d.spritePath.empty()) {
        DrawTiled(d);
        return;
    }
    const bool partial = d.fill != FillMethod::None && d.fillAmount < 1;
    PixelRect dst = Mapping().ToWindow(d.rect);
    SDL_Texture* texture = white_;
    int textureW = 0, textureH = 0;
    if (!d.spritePath.empty()) {
        const float knownAspect = sprites_->Aspect(d.spritePath);
        if (d.preserveAspect) dst = FitAspect(dst, knownAspect);
        const bool refit = d.preserveAspect && knownAspect <= 0;
        const SpriteTexture* sprite = sprites_->Get(d.spritePath, dst.w, dst.h, !refit);
        if (!sprite) return;
        if (refit) {
            // First sight of this picture: now its proportions are known.
            dst = FitAspect(dst, sprites_->Aspect(d.spritePath));
            sprite = sprites_->Get(d.spritePath, dst.w, dst.h);
            if (!sprite) return;
        }
        texture = sprite->texture;
        textureW = sprite->width;
        textureH = sprite->height;
    }

    const float squash = std::min(std::abs(d.squashX), 1.0f);
    const float cx = dst.x + dst.w * 0.5f;
    dst.w *= squash;
    dst.x = cx - dst.w * 0.5f;

    static thread_local std::vector<PointF> uv;
    static thread_local std::vector<int> indices;
    if (!partial) {
        DrawTextured(texture, textureW, textureH, dst, d);
        return;
    }
    const float amount = std::clamp(d.fillAmount, 0.0f, 1.0f);
    switch (d.fill) {
        case FillMethod::Horizontal:
            Quad(0, 0, amount, 1, uv, indices);
            break;
        case FillMethod::Vertical:
            Quad(0, 1 - amount, 1, 1, uv, indices);
            break;
        case FillMethod::Radial360:
            RadialFan(amount, uv, indices);
            break;
        case FillMethod::None:
            return;
    }
    DrawGeometry(texture, dst, d, uv, indices);
}

void SdlRenderer::DrawTextured(SDL_Texture* texture, int textureW, int textureH, PixelRect dst,
                               const SpriteDraw& d) {
    const SDL_Color c = ToColor(d.color);
    const SDL_FRect rect{dst.x, dst.y, dst.w, dst.h};
    const bool flip = d.squashX < 0;
    if (texture == white_ && d.rotationDeg == 0) {
        FillFlat(rect, c);
        return;
    }
    if (exactCopies_ && texture != white_ && d.rotationDeg == 0 && !flip) {
        // On the whole pixels whose centres the rect covers, as a GL draws it: cut
        // the way SDL's software renderer cuts it (position and size each rounded
        // down), a picture that fills the window to its edge would miss its last row.
        const int left = static_cast<int>(std::lround(rect.x)),
                  top = static_cast<int>(std::lround(rect.y));
        const SDL_Rect out{left, top, static_cast<int>(std::lround(rect.x + rect.w)) - left,
                           static_cast<int>(std::lround(rect.y + rect.h)) - top};
        if (out.w <= 0 || out.h <= 0) return;
        if (textureW != out.w || textureH != out.h)
            if (SDL_Texture* exact =
                    ExactCopy(texture, textureW, textureH, d.spritePath, out.w, out.h))
                texture = exact;
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_RenderCopy(renderer_, texture, nullptr, &out);
        return;
    }
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    if (d.rotationDeg == 0 && !flip) {
        SDL_RenderCopyF(renderer_, texture, nullptr, &rect);
    } else {
        // SDL turns clockwise on a y-down screen; the canvas turns counter-clockwise.
        SDL_RenderCopyExF(renderer_, texture, nullptr, &rect, -d.rotationDeg, nullptr,
                          flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

void SdlRenderer::DrawTiled(const SpriteDraw& d) {
    const TilePattern pattern = TilePattern::Of(d, Mapping());
    const int tw = pattern.tileW, th = pattern.tileH;
    const SpriteTexture* sprite =
        sprites_->Get(d.spritePath, static_cast<float>(tw), static_cast<float>(th));
    if (!sprite || sprite->width <= 0 || sprite->height <= 0) return;
    if (pattern.area.Empty()) return;
    SDL_Texture* tile = sprite->texture;
    float sx = static_cast<float>(sprite->width) / static_cast<float>(tw);
    float sy = static_cast<float>(sprite->height) / static_cast<float>(th);
    if (exactCopies_ && (sprite->width != tw || sprite->height != th))
        if (SDL_Texture* exact =
                ExactCopy(sprite->texture, sprite->width, sprite->height, d.spritePath, tw, th)) {
            tile = exact;
            sx = sy = 1;
        }
    const SDL_Color c = ToColor(d.color);
    SDL_SetTextureColorMod(tile, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tile, c.a);
    pattern.ForEachPiece([&](const TilePiece& piece) {
        const PixelBox& out = piece.out;
        const SDL_Rect src{static_cast<int>(std::lround(piece.offsetX * sx)),
                           static_cast<int>(std::lround(piece.offsetY * sy)),
                           std::max(1, static_cast<int>(std::lround(out.w * sx))),
                           std::max(1, static_cast<int>(std::lround(out.h * sy)))};
        const SDL_Rect dst{out.x, out.y, out.w, out.h};
        SDL_RenderCopy(renderer_, tile, &src, &dst);
    });
}

void SdlRenderer::DrawGeometry(SDL_Texture* texture, PixelRect dst, const SpriteDraw& d,
                               const std::vector<PointF>& uv, const std::vector<int>& indices) {
    static thread_local std::vector<SDL_Vertex> vertices;
    vertices.clear();
    const SDL_Color c = ToColor(d.color);
    const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
    const float a = d.rotationDeg * kPi / 180.0f;
    const float cs = std::cos(a), sn = std::sin(a);
    const bool flip = d.squashX < 0;
    for (const PointF& p : uv) {
        const float dx = dst.x + p.x * dst.w - cx, dy = dst.y + p.y * dst.h - cy;
        // Counter-clockwise on the canvas is this on a y-down screen.
        const SDL_FPoint pos{cx + dx * cs + dy * sn, cy - dx * sn + dy * cs};
        vertices.push_back({pos, c, {flip ? 1 - p.x : p.x, p.y}});
    }
    // Vertex colours tint geometry; keep the texture's own tint neutral.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

void SdlRenderer::LabelFor(const TextDraw& d, Label& label) const {
    const float scale = Mapping().Scale();
    auto toPx = [scale](float size) {
        return std::max(1, static_cast<int>(std::lround(size * scale)));
    };
    label.runs.clear();
    for (const TextRun& run : d.runs)
        label.runs.push_back(
            {run.text, toPx(run.size > 0 ? run.size : d.fontSize), run.bold, run.color});
    const PixelRect box = Mapping().ToWindow(d.rect);
    label.width = box.w;
    label.height = box.h;
    label.align = d.align;
    label.px = toPx(d.fontSize);
    label.minPx = d.minFontSize > 0 ? toPx(d.minFontSize) : 0;
}

TextBlock SdlRenderer::Label::Layout(TextMeasurer& measurer) const {
    if (minPx > 0) return LayoutTextToFit(runs, width, height, align, px, minPx, measurer);
    return LayoutText(runs, width, align, px, measurer);
}

void SdlRenderer::DrawText(const TextDraw& d) {
    if (!inFrame_ || d.runs.empty()) return;
    if (!renderer_)
        LabelFor(d, labelsToPrerender_.emplace_back());
    else
        NextRecord().draw = d;
}

void SdlRenderer::DrawTextNow(const TextDraw& d) {
    const PixelRect box = Mapping().ToWindow(d.rect);
    static thread_local Label label;
    LabelFor(d, label);
    const TextBlock block = label.Layout(*texts_);

    const float top = d.verticalCenter ? box.y + (box.h - block.height) * 0.5f : box.y;
    const SDL_FPoint centre{box.x + box.w * 0.5f, box.y + box.h * 0.5f};
    for (const PlacedText& piece : block.pieces) {
        if (piece.color.a <= 0) continue;
        const TextTexture* text = texts_->Get(piece.text, piece.px, piece.bold);
        if (!text) continue;
        const SDL_Color c = ToColor(piece.color);
        SDL_SetTextureColorMod(text->texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(text->texture, c.a);
        SDL_FRect rect{box.x + piece.x, top + piece.y, static_cast<float>(text->width),
                       static_cast<float>(text->height)};
        if (d.rotationDeg == 0) {
            // Glyphs on whole pixels stay sharp.
            rect.x = std::round(rect.x);
            rect.y = std::round(rect.y);
            SDL_RenderCopyF(renderer_, text->texture, nullptr, &rect);
        } else {
            const SDL_FPoint pivot{centre.x - rect.x, centre.y - rect.y};
            SDL_RenderCopyExF(renderer_, text->texture, nullptr, &rect, -d.rotationDeg, &pivot,
                              SDL_FLIP_NONE);
        }
    }
}

void SdlRenderer::EndFrame() {
    if (!inFrame_) return;
    inFrame_ = false;
    if (!renderer_) {
        if (!labelsToPrerender_.empty()) {
            // The fonts' job was queued first, so it has started by the time this
            // one runs, and waiting for it here cannot hold it up.
            fonts_ = workers_->Submit(
                [fonts = std::move(fonts_), labels = std::move(labelsToPrerender_)]() mutable {
                    Fonts opened = fonts.get();
                    if (opened.texts)
                        for (const Label& label : labels)
                            for (const PlacedText& piece : label.Layout(*opened.texts).pieces)
                                if (piece.color.a > 0)
                                    opened.texts->Prerender(piece.text, piece.px, piece.bold);
                    return opened;
                });
            labelsToPrerender_.clear();
        }
        return;
    }
    ++frameNumber_;
    const bool sceneChanged = sceneChanged_;
    if (sceneChanged) {
        sceneChanged_ = false;
        ReleaseUndrawnPictures();
    }
    // The frame's new sprites have been rasterising together since they were drawn.
    const bool targets = EnsureFrameTarget();
    SDL_SetRenderTarget(renderer_, targets ? target_ : nullptr);
    if (targets && FindChanges()) {
        redrawnPixels_ = 0;
        for (const PixelBox& box : damage_.Areas()) {
            const SDL_Rect area{box.x, box.y, box.w, box.h};
            DrawArea(&area);
            redrawnPixels_ += static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h);
        }
    } else {
        DrawArea(nullptr);
        redrawnPixels_ =
            static_cast<std::size_t>(WindowWidth()) * static_cast<std::size_t>(WindowHeight());
    }
    std::swap(drawing_, onScreen_);
    std::swap(drawingCount_, onScreenCount_);
    onScreenClear_ = drawingClear_;
    onScreenMapping_ = Mapping();
    if (targets) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
        targetHolds_ = presented_ = true;
    }
    if (pacer_.Enabled()) {
        const double wait = pacer_.WaitBeforePresent(Now());
        // Whole milliseconds, rounded down: the deadline keeps the average rate.
        if (wait >= 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
    SDL_RenderPresent(renderer_);
    if (vsync_ && !pacer_.Enabled()) CheckVsync();
    sprites_->EndFrame();
    texts_->EndFrame();
    DropExactCopies(false);
    if (sceneChanged) {
        // Behind the frame's own pictures, which the workers have made by now.
        for (const std::string& path : scenePictures_)
            if (!framePictures_.count(path)) sprites_->Prepare(path);
        scenePictures_.clear();
    }
}

double SdlRenderer::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlRenderer::CheckVsync() {
    // Some drivers report vsync and do not wait (no compositor, a virtual
    // display). Frames arriving at over twice the refresh rate give that away;
    // then the cap takes over so the game does not spin a core.
    constexpr int kFrames = 120;
    const double now = Now();
    if (vsyncCheckFrames_ == 0) vsyncCheckStart_ = now;
    if (++vsyncCheckFrames_ <= kFrames) return;
    const double interval = (now - vsyncCheckStart_) / kFrames;
    vsyncCheckFrames_ = 0;
    if (interval < 0.5 / refreshRate_) {
        core::Log::Infof(
            "video: vsync does not pace presents here ({:.2f} ms a frame); capping at {} fps",
            interval * 1000.0, refreshRate_);
        pacer_.SetRate(refreshRate_);
    }
}

bool SdlRenderer::PicturesPending() const {
    return sprites_ && sprites_->LeftOutLastFrame();
}

bool SdlRenderer::Screenshot(const std::string& file, std::string& error) {
    if (noTargets_) {
        error = "screenshot " + file + ": the " + rendererName_ +
                " renderer cannot keep a copy of the frame (no render targets)";
        return false;
    }
    if (!presented_ || !target_) {
        error = "screenshot " + file + ": no frame has been drawn yet";
        return false;
    }
    SDL_Texture* frame = target_;
    int w = 0, h = 0;
    SDL_QueryTexture(frame, nullptr, nullptr, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = "screenshot " + file + ": " + SDL_GetError();
        return false;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, frame);
    const int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                          surface->pixels, surface->pitch);
    SDL_SetRenderTarget(renderer_, previous);
    if (read != 0) {
        error = "screenshot " + file + ": cannot read the frame: " + SDL_GetError();
        SDL_FreeSurface(surface);
        return false;
    }
    std::string why;
    const bool written = WritePngFile(*surface, file, why);
    SDL_FreeSurface(surface);
    if (!written) error = "screenshot " + file + ": " + why;
    return written;
}

void SdlRenderer::Reset(SdlEvents::Effect what) {
    if (what == SdlEvents::Effect::TargetsReset) {
        // The frame copy is gone; the next frame draws it all again.
        targetHolds_ = presented_ = false;
        return;
    }
    sprites_->Clear();
    texts_->Clear();
    DropExactCopies(true);
    DestroyFrameTargets();
    if (!CreateWhite())
        core::Log::Errorf("video: cannot recreate textures after a device reset: {}",
                          SDL_GetError());
}

}  // namespace video
