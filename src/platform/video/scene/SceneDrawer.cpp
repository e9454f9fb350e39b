/*
 * Walks the engine's drawn nodes, turns their images and labels into draw records in canvas units,
 * and replays those records to a renderer. Collect fills frame_, Unchanged compares it with
 * presented_, and Present issues it and swaps the two, so a Collect has to come before each
 * Present. Records, runs and strings are reused from frame to frame, which means that whoever
 * takes one must overwrite whatever an earlier draw left in it. Rich text is cut into runs of one
 * style on the way.
 */
#include "platform/video/scene/SceneDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Node.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"

namespace video {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

RGBA ToRgba(engine::Color c) {
    return {c.r, c.g, c.b, c.a};
}

RGBA Multiply(RGBA a, engine::Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

FillMethod ToFill(engine::FillMethod m) {
    switch (m) {
        case engine::FillMethod::None:
            return FillMethod::None;
        case engine::FillMethod::Horizontal:
            return FillMethod::Horizontal;
        case engine::FillMethod::Vertical:
            return FillMethod::Vertical;
        case engine::FillMethod::Radial360:
            return FillMethod::Radial360;
    }
    return FillMethod::None;
}

TextAlign ToAlign(engine::TextAlignment a) {
    switch (a) {
        case engine::TextAlignment::Left:
            return TextAlign::Left;
        case engine::TextAlignment::Center:
            return TextAlign::Center;
        case engine::TextAlignment::Right:
            return TextAlign::Right;
    }
    return TextAlign::Center;
}

// Exact float comparison is enough here: equal input gives equal values. It serves both to join
// neighbouring runs and to compare frames.
bool SameStyle(const TextRun& a, const TextRun& b) {
    return a.bold == b.bold && a.size == b.size && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA", optionally in quotes.
bool ParseHexColor(std::string_view v, RGBA& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
    float channel[4] = {1, 1, 1, 1};
    // For "#FF8000" the size is 7, so i runs 0 to 2 and alpha keeps its 1; with 9 characters a
    // fourth pair fills alpha. The size check above guarantees that both digits of a pair exist.
    for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        const int hi = HexDigit(v[1 + i * 2]), lo = HexDigit(v[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channel[0], channel[1], channel[2], channel[3]};
    return true;
}

bool ParseSize(std::string_view v, float& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    // strtof needs a terminated string and a view has none, so the text is copied; 15 characters
    // plus the terminator fill the buffer.
    if (v.empty() || v.size() > 15) return false;
    char buffer[16];
    v.copy(buffer, v.size());
    buffer[v.size()] = '\0';
    char* end = nullptr;
    const float f = std::strtof(buffer, &end);
    // The number must use up the whole text, so "12px" fails. Writing !(f > 0) also turns away
    // NaN, which f <= 0 would let through.
    if (end != buffer + v.size() || !(f > 0) || !std::isfinite(f)) return false;
    out = f;
    return true;
}

// The centre of a rect drawn turned by `degrees` about its pivot rather than its
// centre: the renderer turns about the centre, so the centre moves instead.
void TurnAboutPivot(RectF& r, engine::Vec2 pivot, float degrees) {
    // Only the position changes, never the size. A centre 10 to the right of the pivot turned by
    // 90 degrees lands 10 along y from it, so x moves by -10 and y by +10.
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    const float dx = cx - pivot.x, dy = cy - pivot.y;
    if (dx == 0 && dy == 0) return;
    const float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    r.x += (dx * c - dy * s) - dx;
    r.y += (dx * s + dy * c) - dy;
}

bool SameColor(const RGBA& a, const RGBA& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameRect(const RectF& a, const RectF& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool SameClip(const std::optional<RectF>& a, const std::optional<RectF>& b) {
    return a.has_value() == b.has_value() && (!a || SameRect(*a, *b));
}

// Unchanged relies on this, so a field that CollectNode starts to fill must be compared here too,
// or a change in it alone would not count as a new picture. The path comes last because comparing
// strings costs the most.
bool Same(const SpriteDraw& a, const SpriteDraw& b) {
    return SameRect(a.rect, b.rect) && SameColor(a.color, b.color) &&
           a.rotationDeg == b.rotationDeg && a.squashX == b.squashX && a.fill == b.fill &&
           a.fillAmount == b.fillAmount && a.preserveAspect == b.preserveAspect &&
           a.tileW == b.tileW && a.tileH == b.tileH && SameClip(a.clip, b.clip) &&
           a.spritePath == b.spritePath;
}

// The run counts are compared before the loop, which indexes both lists with the same i.
bool Same(const TextDraw& a, const TextDraw& b) {
    if (!SameRect(a.rect, b.rect) || a.fontSize != b.fontSize || a.minFontSize != b.minFontSize ||
        a.align != b.align || a.verticalCenter != b.verticalCenter ||
        a.rotationDeg != b.rotationDeg || !SameClip(a.clip, b.clip) ||
        a.runs.size() != b.runs.size())
        return false;
    for (size_t i = 0; i < a.runs.size(); ++i)
        if (!SameStyle(a.runs[i], b.runs[i]) || a.runs[i].text != b.runs[i].text) return false;
    return true;
}

}  // namespace

// Hands out the next record and notes its place in the drawing order. A reused record still holds
// an earlier draw's values, so the caller has to set its fields. The reference holds only until
// the next call, which may grow the vector.
SpriteDraw& SceneDrawer::Frame::NextSprite() {
    if (sprites == spriteDraws.size()) spriteDraws.emplace_back();
    if (order == isText.size())
        isText.push_back(false);
    else
        isText[order] = false;
    ++order;
    return spriteDraws[sprites++];
}

TextDraw& SceneDrawer::Frame::NextText() {
    if (texts == textDraws.size()) textDraws.emplace_back();
    if (order == isText.size())
        isText.push_back(true);
    else
        isText[order] = true;
    ++order;
    return textDraws[texts++];
}

// Draws without asking Unchanged; a caller that wants to skip idle frames calls the steps itself.
void SceneDrawer::DrawFrame(const engine::Engine& engine, Renderer& renderer) {
    Collect(engine);
    Present(renderer);
}

void SceneDrawer::Collect(const engine::Engine& engine) {
    frame_.Clear();
    // The canvases decide the canvas size; a scene without one gets the default scaler's.
    const engine::ScreenInfo& screen = engine.Device().Screen();
    engine::Vec2 size = engine::CanvasScaler::CanvasSizeFor(
        engine::CanvasScaler::kReference, engine::CanvasScaler::kMaxAspect,
        static_cast<float>(screen.width), static_cast<float>(screen.height));
    bool sized = false;
    // The visiting order becomes the drawing order, because CollectNode appends its records as it
    // is called.
    engine::ForEachDrawnNode(
        engine, [&](engine::Node& node, const engine::Canvas* canvas, const engine::Rect* clip) {
            // The first canvas met decides the size for the whole frame; later ones do not change
            // it.
            if (!sized && canvas) {
                size = canvas->Size();
                sized = true;
            }
            CollectNode(node, canvas, clip);
        });
    frame_.canvasW = size.x;
    frame_.canvasH = size.y;
    frame_.scene = engine.ScenesBuilt();
    frame_.valid = true;
    // Compared with the presented scene, the same test Present makes, so the list is fresh
    // whenever Present passes it on. Collecting again before presenting gathers again.
    if (frame_.scene != presented_.scene) GatherScenePictures(engine);
}

void SceneDrawer::GatherScenePictures(const engine::Engine& engine) {
    scenePictures_.clear();
    std::vector<engine::Image*> images;
    engine.ForEachRoot([&](engine::Node& root) { root.GetComponentsInChildren(images); });
    for (const engine::Image* image : images)
        if (!image->sprite.file.empty()) scenePictures_.push_back(image->sprite.file);
    // unique only drops neighbours that are equal, so the names are sorted first; a file used by
    // several images is then listed once.
    std::sort(scenePictures_.begin(), scenePictures_.end());
    scenePictures_.erase(std::unique(scenePictures_.begin(), scenePictures_.end()),
                         scenePictures_.end());
}

// The counts are compared first, which keeps the indexes in the loops below within both frames.
// After Present the collected frame is no longer valid, so this is false until the next Collect.
bool SceneDrawer::Unchanged() const {
    if (!presented_.valid || !frame_.valid || frame_.order != presented_.order ||
        frame_.sprites != presented_.sprites || frame_.texts != presented_.texts ||
        frame_.canvasW != presented_.canvasW || frame_.canvasH != presented_.canvasH)
        return false;
    for (size_t i = 0; i < frame_.order; ++i)
        if (frame_.isText[i] != presented_.isText[i]) return false;
    for (size_t i = 0; i < frame_.sprites; ++i)
        if (!Same(frame_.spriteDraws[i], presented_.spriteDraws[i])) return false;
    for (size_t i = 0; i < frame_.texts; ++i)
        if (!Same(frame_.textDraws[i], presented_.textDraws[i])) return false;
    return true;
}

void SceneDrawer::Present(Renderer& renderer) {
    renderer.SetCanvasSize(frame_.canvasW, frame_.canvasH);
    // Must come before the swap below, after which both frames would no longer hold the scenes
    // being compared here.
    if (presented_.scene != frame_.scene) renderer.SceneChanged(scenePictures_);
    renderer.BeginFrame(clearColor);
    // Sprites and texts lie in separate lists, each in drawing order, and isText merges them:
    // false, true, false draws sprite 0, text 0, sprite 1.
    size_t s = 0, t = 0;
    for (size_t i = 0; i < frame_.order; ++i) {
        if (frame_.isText[i])
            renderer.DrawText(frame_.textDraws[t++]);
        else
            renderer.DrawSprite(frame_.spriteDraws[s++]);
    }
    renderer.EndFrame();
    // What was drawn is now on the screen; the old screen's records get reused.
    std::swap(frame_, presented_);
    // After the swap frame_ holds the older picture, which must not pass for a newly collected
    // one.
    frame_.valid = false;
}

// Adds at most one sprite and one text for a node. The image goes first, so the label is drawn
// over it.
void SceneDrawer::CollectNode(engine::Node& node, const engine::Canvas* canvas,
                              const engine::Rect* clip) {
    const engine::Image* image = node.GetComponent<engine::Image>();
    const engine::Text* text = node.GetComponent<engine::Text>();
    // Parts that would show nothing are dropped here, before any record is taken, so they do not
    // count as a change between frames either.
    if (image && (!image->enabled() || image->color.a <= 0)) image = nullptr;
    if (text && (!text->enabled() || text->text.empty() || text->color.a <= 0)) text = nullptr;
    if (!image && !text) return;

    engine::Rect r;
    if (!engine::CanvasRectOf(node, canvas, r)) {
        // A label without a rect sits at its position, as wide as the canvas allows.
        if (!image && text) {
            engine::Vec3 p = node.Position();
            r = {p.x, p.y, 0, 0};
        } else {
            return;
        }
    }
    // On a canvas that is not in screen space, lengths and positions are in world units; unitScale
    // and WorldToCanvas bring them to canvas units. Otherwise the factor is 1 and the position is
    // used as it is.
    const bool world = canvas && !canvas->screenSpace;
    std::optional<RectF> cut;
    if (clip) cut = RectF{clip->x, clip->y, clip->width, clip->height};
    const float unitScale = world ? canvas->PixelsPerUnit() : 1.0f;
    RectF rect{r.x, r.y, r.width, r.height};
    const float rotation = node.WorldRotationZ();
    if (rotation != 0) {
        const engine::Vec3 p = node.Position();
        const engine::Vec2 pivot = world ? canvas->WorldToCanvas(p) : engine::Vec2{p.x, p.y};
        TurnAboutPivot(rect, pivot, rotation);
    }

    if (image) {
        float turnY = 0;
        // Turns about the y axis add up over the node and its parents and are shown as a narrower
        // picture: 60 degrees gives half the width, 90 next to none. The absolute value makes 180
        // degrees full width again, not mirrored.
        for (const engine::Node* n = &node; n; n = n->Parent()) turnY += n->LocalEulerAngles().y;
        RGBA color = ToRgba(image->color);
        if (const engine::Button* button = node.GetComponent<engine::Button>();
            button && button->enabled() && !button->interactable)
            color = Multiply(color, button->disabledTint);

        SpriteDraw& d = frame_.NextSprite();
        d.spritePath = image->sprite.file;  // reuses the string's buffer
        d.rect = rect;
        d.color = color;
        d.rotationDeg = rotation;
        d.squashX = std::abs(std::cos(turnY * kDegToRad));
        d.fill = ToFill(image->fillMethod);
        d.fillAmount = image->FillAmount();
        d.preserveAspect = image->preserveAspect;
        // Cleared first because the reused record may come from a tiled draw; both sizes must be
        // above zero for tiling to apply.
        d.tileW = d.tileH = 0;
        if (image->tileSize.x > 0 && image->tileSize.y > 0) {
            const engine::Vec3 s = node.WorldScale();
            d.tileW = image->tileSize.x * std::abs(s.x) * unitScale;
            d.tileH = image->tileSize.y * std::abs(s.y) * unitScale;
        }
        d.clip = cut;
    }

    if (text) {
        // Text has a single scale, taken from the node's height; a stretch in x alone does not
        // alter the font size.
        const float scale = std::abs(node.WorldScale().y) * unitScale;
        TextRun base;
        base.color = ToRgba(text->color);
        base.bold = text->bold;
        // Zero marks a run without a size of its own; the label's size travels in fontSize below.
        base.size = 0;
        TextDraw& d = frame_.NextText();
        if (text->richText) {
            SplitRichText(text->text, base, scale, d.runs);
        } else {
            // Plain text becomes one run, so anything that looks like a tag stays visible. Trim
            // then removes runs left by a longer label that used this record before.
            size_t used = 0;
            TextRun& run = NextRun(d.runs, used);
            run.text.assign(text->text);
            run.color = base.color;
            run.bold = base.bold;
            run.size = 0;
            Trim(d.runs, used);
        }
        d.rect = rect;
        d.fontSize = text->fontSize * scale;
        d.minFontSize = text->minFontSize > 0 ? text->minFontSize * scale : 0;
        d.align = ToAlign(text->alignment);
        d.verticalCenter = true;
        d.rotationDeg = rotation;
        d.clip = cut;
    }
}

// Returns the run at `used` with empty text and moves `used` on. Style fields may be left over, so
// the caller sets them. The reference is good until `out` grows again.
TextRun& SceneDrawer::NextRun(std::vector<TextRun>& out, size_t& used) {
    if (used == out.size()) {
        if (!spare_.empty()) {
            out.push_back(std::move(spare_.back()));
            spare_.pop_back();
        } else {
            out.emplace_back();
        }
    }
    TextRun& run = out[used++];
    run.text.clear();
    return run;
}

// Surplus runs move to spare_ instead of being destroyed, so NextRun can give their string buffers
// to another label.
void SceneDrawer::Trim(std::vector<TextRun>& out, size_t used) {
    while (out.size() > used) {
        spare_.push_back(std::move(out.back()));
        out.pop_back();
    }
}

// Scans for tags and holds back plain text from literalStart until a known tag or the end. In
// "a<b>c</b>" the first tag flushes "a" and raises the depth, the second flushes "c" as bold, and
// nothing is left for the end.
void SceneDrawer::SplitRichText(std::string_view text, const TextRun& base, float sizeScale,
                                std::vector<TextRun>& out) {
    // The stacks are members only to keep their memory; clearing them stops a tag left open in one
    // label from styling the next.
    colors_.clear();
    sizes_.clear();
    int boldDepth = 0;
    size_t used = 0;

    auto style = [&]() {
        TextRun s;
        s.bold = base.bold || boldDepth > 0;
        // The innermost size replaces the outer ones rather than multiplying them: 20 inside 40
        // with a scale of 2 gives 40. Colours also take the innermost, but its alpha is multiplied
        // by the label's, so 0.5 on 0.5 gives 0.25.
        s.size = sizes_.empty() ? base.size : sizes_.back() * sizeScale;
        s.color = base.color;
        if (!colors_.empty()) {
            s.color = colors_.back();
            s.color.a *= base.color.a;
        }
        return s;
    };
    // Appends characters in the current style, joining the previous run when it matches.
    auto append = [&](std::string_view chars) {
        if (chars.empty()) return;
        TextRun s = style();
        // Tags around nothing leave no split: "a<b></b>c" ends up as the single run "ac".
        if (used > 0 && SameStyle(out[used - 1], s)) {
            out[used - 1].text.append(chars);
            return;
        }
        TextRun& run = NextRun(out, used);
        run.text.append(chars);
        run.color = s.color;
        run.bold = s.bold;
        run.size = s.size;
    };

    size_t literalStart = 0, i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        // No '>' remains, so no further tag can follow; the rest, this '<' included, is appended
        // as text after the loop.
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        bool known = true;
        if (tag == "b") {
            // The waiting text is appended before the depth changes, since append uses the style
            // in force at that moment. The other tags keep the same order.
            append(text.substr(literalStart, i - literalStart));
            ++boldDepth;
        } else if (tag == "/b") {
            append(text.substr(literalStart, i - literalStart));
            // A closing tag with nothing open is still removed from the text but changes no style.
            if (boldDepth > 0) --boldDepth;
        } else if (tag == "/color") {
            append(text.substr(literalStart, i - literalStart));
            if (!colors_.empty()) colors_.pop_back();
        } else if (tag == "/size") {
            append(text.substr(literalStart, i - literalStart));
            if (!sizes_.empty()) sizes_.pop_back();
        } else if (RGBA c; tag.starts_with("color=") && ParseHexColor(tag.substr(6), c)) {
            append(text.substr(literalStart, i - literalStart));
            colors_.push_back(c);
        } else if (float f = 0; tag.starts_with("size=") && ParseSize(tag.substr(5), f)) {
            append(text.substr(literalStart, i - literalStart));
            sizes_.push_back(f);
        } else {
            known = false;
        }
        if (known) {
            i = close + 1;
            literalStart = i;
        } else {
            // Moving on by one character, not past the '>', lets a tag inside be found: in "<<b>"
            // the first '<' stays as text and "<b>" still turns bold on.
            ++i;  // not a tag after all: the '<' is text
        }
    }
    // literalStart may equal the length when the text ends in a tag; substr then gives an empty
    // view and append ignores it.
    append(text.substr(literalStart));
    Trim(out, used);
}

}  // namespace video
