/*
 * Turns sprite and text draws into calls to the page's canvas functions, converting canvas units
 * to window pixels through the window's mapping. BeginFrame opens a frame and the draws are
 * ignored outside one; EndFrame closes it and reports whether a picture was still loading. Sprites
 * resolve their path to a picture id and go out whole, cut by a fill polygon, or as tiles. Text is
 * laid out first, with this class as the measurer, so the layout calls back into Width and
 * Metrics, which cache the page's answers.
 */
#include "platform/video/web/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/video/TilePattern.h"

// CanvasLibrary.js
extern "C" {
// The letterbox colour comes first, then the clear colour, then the canvas area in window pixels.
void orderup_canvas_begin(float lr, float lg, float lb, float cr, float cg, float cb, float ax,
                          float ay, float aw, float ah);
int orderup_canvas_image(const char* path);
// Gives the state kept in Picture (1, 0 or -1) and, once ready, writes width and height to out.
int orderup_canvas_image_state(int id, float* out);
// The centre is in window pixels and turn in radians. clip holds x, y pairs measured from that
// centre, and points counts pairs, not floats; 0 means the sprite is not cut.
void orderup_canvas_sprite(int id, float cx, float cy, float w, float h, float turn, int flip,
                           int r, int g, int b, float a, const float* clip, int points);
void orderup_canvas_clip(float x, float y, float w, float h);
void orderup_canvas_unclip();
// The s values pick a part of one tile, in pixels of the tw by th tile; the d values say where it
// lands in the window.
void orderup_canvas_tile(int id, float tw, float th, float sx, float sy, float sw, float sh,
                         float dx, float dy, float dw, float dh, int r, int g, int b, float a);
void orderup_canvas_text(const char* text, int px, int bold, float x, float y, int r, int g, int b,
                         float a, float turn, float pivotX, float pivotY);
float orderup_canvas_measure(const char* text, int px, int bold);
void orderup_canvas_metrics(int px, int bold, int* out);
void orderup_canvas_presented(int complete);
}

namespace video {
namespace {

constexpr float kPi = 3.14159265358979f;
// The SDL backend's limits: caches of measured words stay small.
constexpr size_t kMaxMeasuredWords = 4096;

// Out-of-range colours are clamped, not wrapped: 1.7 gives 255, and 0.5 gives 128.
int Channel(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The part of the rect a fill shows, as a polygon in rect coordinates (0..1, v down):
// horizontal from the left, vertical from the bottom, radial as a pie from 12 o'clock
// clockwise with its angles taken in the unit square (the corners at the eighths), as
// the SDL backend cuts them.
void FillPolygon(FillMethod fill, float amount, std::vector<PointF>& uv) {
    // The vector is reused between draws, so old points go first; with None it stays empty.
    uv.clear();
    switch (fill) {
        case FillMethod::Horizontal:
            uv = {{0, 0}, {amount, 0}, {amount, 1}, {0, 1}};
            return;
        case FillMethod::Vertical:
            // v runs down, so filling from the bottom starts at 1 - amount: a quarter covers v
            // from 0.75 to 1.
            uv = {{0, 1 - amount}, {1, 1 - amount}, {1, 1}, {0, 1}};
            return;
        case FillMethod::Radial360: {
            auto edge = [](float turn) {
                const float a = turn * 2 * kPi;
                const float dx = std::sin(a), dy = -std::cos(a);
                // Dividing by the larger component pushes the point from the circle out to the
                // square's edge: a turn of 0.125 gives (1, 0), the top right corner, and 0.25
                // gives (1, 0.5).
                const float m = std::max(std::abs(dx), std::abs(dy));
                return PointF{(dx / m + 1) * 0.5f, (dy / m + 1) * 0.5f};
            };
            uv.push_back({0.5f, 0.5f});
            uv.push_back(edge(0));
            // Corners already passed must be added, or the outline would cut straight across them.
            // For 0.5 the points are the centre, (0.5, 0), (1, 0), (1, 1) and (0.5, 1): the right
            // half.
            for (float corner : {0.125f, 0.375f, 0.625f, 0.875f})
                if (corner < amount) uv.push_back(edge(corner));
            uv.push_back(edge(amount));
            return;
        }
        case FillMethod::None:
            return;
    }
}

}  // namespace

void CanvasRenderer::SetCanvasSize(float width, float height) {
    window_.SetCanvasSize(width, height);
}

void CanvasRenderer::BeginFrame(RGBA clear) {
    const PixelRect v = Mapping().Viewport();
    // The canvas area on whole pixels: the window around it shows the letterbox colour.
    const float x0 = std::round(v.x), y0 = std::round(v.y);
    // The far edges are rounded, not the size, so each edge lands on its nearest pixel: from 10.4
    // with width 100.3 the area spans 10 to 111, where a rounded width would end it at 110.
    const float x1 = std::round(v.x + v.w), y1 = std::round(v.y + v.h);
    const RGBA& bars = window_.Options().letterboxColor;
    orderup_canvas_begin(bars.r, bars.g, bars.b, clear.r, clear.g, clear.b, x0, y0, x1 - x0,
                         y1 - y0);
    frameLacksPictures_ = false;
    inFrame_ = true;
}

CanvasRenderer::Picture& CanvasRenderer::PictureFor(const std::string& path) {
    Picture& p = pictures_[path];
    // A new entry starts with id -1, so the page is asked for each path once and the id is kept.
    if (p.id < 0) p.id = orderup_canvas_image(path.c_str());
    // Only a loading picture is asked about again. Ready and failed are final, which also keeps
    // the warning to one per path.
    if (p.state == 0) {
        float size[2] = {0, 0};
        p.state = orderup_canvas_image_state(p.id, size);
        if (p.state == 1) p.aspect = size[1] > 0 ? size[0] / size[1] : 0;
        if (p.state == -1) core::Log::Warningf("video: cannot load the picture {}", path);
    }
    return p;
}

bool CanvasRenderer::BeginClip(const std::optional<RectF>& clip) {
    if (!clip) return true;
    const PixelRect cut = Mapping().ClipToWindow(*clip);
    // Returns before a clip is set, so there is nothing for EndClip to undo.
    if (cut.w <= 0 || cut.h <= 0) return false;
    orderup_canvas_clip(cut.x, cut.y, cut.w, cut.h);
    return true;
}

void CanvasRenderer::EndClip(const std::optional<RectF>& clip) {
    if (clip) orderup_canvas_unclip();
}

void CanvasRenderer::DrawSprite(const SpriteDraw& d) {
    // BeginClip is tested last because it may set a clip; a return after that would leave it on
    // for later draws. DrawSpriteNow returns early in many places, and this wrapper keeps the pair
    // matched.
    if (!inFrame_ || !BeginClip(d.clip)) return;
    DrawSpriteNow(d);
    EndClip(d.clip);
}

void CanvasRenderer::DrawSpriteNow(const SpriteDraw& d) {
    // Invisible sprites leave before PictureFor, so they neither request a picture nor mark the
    // frame as lacking one.
    if (d.color.a <= 0 || d.rect.w <= 0 || d.rect.h <= 0 || d.squashX == 0) return;
    if (d.fill != FillMethod::None && d.fillAmount <= 0) return;
    // Without a path the id stays -1, and the tile and aspect settings are not looked at.
    int id = -1;
    PixelRect dst = Mapping().ToWindow(d.rect);
    if (!d.spritePath.empty()) {
        Picture& picture = PictureFor(d.spritePath);
        if (picture.state != 1) {
            // A failed picture does not count as lacking: it will not arrive, so no frame using it
            // would ever be complete.
            if (picture.state == 0) frameLacksPictures_ = true;
            return;
        }
        // Tiles branch off here, before the aspect fit, squash, turn and fill polygon below.
        if (d.tileW > 0 && d.tileH > 0) {
            DrawTiled(d, picture);
            return;
        }
        if (d.preserveAspect) dst = FitAspect(dst, picture.aspect);
        id = picture.id;
    }
    // The sign of squashX only mirrors; its size narrows the sprite about its centre, up to full
    // width. So -0.5 is half as wide and flipped.
    const float squash = std::min(std::abs(d.squashX), 1.0f);
    const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
    const float w = dst.w * squash, h = dst.h;

    static thread_local std::vector<PointF> uv;
    static thread_local std::vector<float> clip;
    // Cleared on every call, since a full sprite adds no points and would otherwise be cut by the
    // polygon of an earlier one.
    clip.clear();
    if (d.fill != FillMethod::None && d.fillAmount < 1) {
        FillPolygon(d.fill, std::clamp(d.fillAmount, 0.0f, 1.0f), uv);
        for (const PointF& p : uv) {
            // w is already squashed, so the cut narrows with the sprite: at w = 80, a point at
            // 0.25 lies 20 pixels left of the centre.
            clip.push_back((p.x - 0.5f) * w);
            clip.push_back((p.y - 0.5f) * h);
        }
    }
    // Counter-clockwise on the canvas is clockwise-negative on the y-down screen.
    const float turn = -d.rotationDeg * kPi / 180.0f;
    orderup_canvas_sprite(id, cx, cy, w, h, turn, d.squashX < 0 ? 1 : 0, Channel(d.color.r),
                          Channel(d.color.g), Channel(d.color.b), std::clamp(d.color.a, 0.0f, 1.0f),
                          clip.data(), static_cast<int>(clip.size() / 2));
}

void CanvasRenderer::DrawTiled(const SpriteDraw& d, Picture& picture) {
    // Laid out as the SDL backend lays it (TilePattern); the page's side scales each
    // piece from the tile's size to the picture's raster.
    const TilePattern pattern = TilePattern::Of(d, Mapping());
    const float tw = static_cast<float>(pattern.tileW), th = static_cast<float>(pattern.tileH);
    const int r = Channel(d.color.r), g = Channel(d.color.g), b = Channel(d.color.b);
    const float a = std::clamp(d.color.a, 0.0f, 1.0f);
    pattern.ForEachPiece([&](const TilePiece& piece) {
        // The same size serves as source and target, so a piece at the border is cut, not shrunk:
        // 10 pixels of a 32 pixel tile stay 10 pixels wide.
        const float w = static_cast<float>(piece.out.w), h = static_cast<float>(piece.out.h);
        orderup_canvas_tile(picture.id, tw, th, static_cast<float>(piece.offsetX),
                            static_cast<float>(piece.offsetY), w, h,
                            static_cast<float>(piece.out.x), static_cast<float>(piece.out.y), w, h,
                            r, g, b, a);
    });
}

int CanvasRenderer::Width(const std::string& text, int px, bool bold) {
    // The size comes first and ends at the first bar, so bars or digits inside the text cannot
    // make two keys equal.
    std::string key = std::to_string(px) + (bold ? "|b|" : "|r|") + text;
    const auto it = widths_.find(key);
    if (it != widths_.end()) return it->second;
    // No ages are kept, so a full cache is emptied whole and words are measured again as they are
    // asked for.
    if (widths_.size() >= kMaxMeasuredWords) widths_.clear();
    // Rounded up so that the layout never reserves less than the measured width: 41.2 becomes 42.
    const int width =
        static_cast<int>(std::ceil(orderup_canvas_measure(text.c_str(), px, bold ? 1 : 0)));
    widths_.emplace(std::move(key), width);
    return width;
}

FontMetrics CanvasRenderer::Metrics(int px, bool bold) {
    // Doubling leaves the lowest bit for the weight: 24 px is 48 regular and 49 bold.
    const int key = px * 2 + (bold ? 1 : 0);
    const auto it = metrics_.find(key);
    if (it != metrics_.end()) return it->second;
    int values[3] = {0, 0, 0};
    orderup_canvas_metrics(px, bold ? 1 : 0, values);
    // The page must fill the values in the order of the FontMetrics members.
    const FontMetrics m{values[0], values[1], values[2]};
    metrics_.emplace(key, m);
    return m;
}

void CanvasRenderer::DrawText(const TextDraw& d) {
    if (!inFrame_ || d.runs.empty() || !BeginClip(d.clip)) return;
    DrawTextNow(d);
    EndClip(d.clip);
}

void CanvasRenderer::DrawTextNow(const TextDraw& d) {
    const float scale = Mapping().Scale();
    auto toPx = [scale](float size) {
        // Font sizes become whole window pixels, at least 1: size 20 at scale 1.5 is 30 px. Layout
        // and drawing both use these, so measured and drawn text agree.
        return std::max(1, static_cast<int>(std::lround(size * scale)));
    };
    static thread_local std::vector<StyledRun> runs;
    runs.clear();
    // A run without its own size takes the draw's fontSize.
    for (const TextRun& run : d.runs)
        runs.push_back({run.text, toPx(run.size > 0 ? run.size : d.fontSize), run.bold, run.color});
    const PixelRect box = Mapping().ToWindow(d.rect);
    const int px = toPx(d.fontSize);
    // A minimum size selects the layout that also gets the box height and may shrink the text;
    // otherwise only the width limits it.
    const TextBlock block = d.minFontSize > 0 ? LayoutTextToFit(runs, box.w, box.h, d.align, px,
                                                                toPx(d.minFontSize), *this)
                                              : LayoutText(runs, box.w, d.align, px, *this);

    // A block of 40 in a box of 100 starts 30 down; one taller than the box sticks out equally
    // above and below.
    const float top = d.verticalCenter ? box.y + (box.h - block.height) * 0.5f : box.y;
    // All pieces turn about the middle of the box, so the block rotates as one and not piece by
    // piece.
    const float pivotX = box.x + box.w * 0.5f, pivotY = box.y + box.h * 0.5f;
    const float turn = -d.rotationDeg * kPi / 180.0f;
    for (const PlacedText& piece : block.pieces) {
        if (piece.color.a <= 0 || piece.text.empty()) continue;
        // Adding the ascent moves y from the top of the piece to its baseline.
        float x = box.x + piece.x,
              y = top + piece.y + static_cast<float>(Metrics(piece.px, piece.bold).ascent);
        if (d.rotationDeg == 0) {
            // Glyphs on whole pixels stay sharp.
            x = std::round(x);
            y = std::round(y);
        }
        orderup_canvas_text(piece.text.c_str(), piece.px, piece.bold ? 1 : 0, x, y,
                            Channel(piece.color.r), Channel(piece.color.g), Channel(piece.color.b),
                            std::clamp(piece.color.a, 0.0f, 1.0f), turn, pivotX, pivotY);
    }
}

void CanvasRenderer::EndFrame() {
    if (!inFrame_) return;
    // Draws after this are ignored until the next BeginFrame.
    inFrame_ = false;
    // The browser shows the canvas as it is once the frame's script returns.
    orderup_canvas_presented(frameLacksPictures_ ? 0 : 1);
}

bool CanvasRenderer::Screenshot(const std::string& file, std::string& error) {
    error = "screenshot " + file +
            ": in a browser the page's pictures are taken by the browser (its screenshot), "
            "not written by the game";
    return false;
}

}  // namespace video
