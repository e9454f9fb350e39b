#include "platform/video/null/NullRenderer.h"

namespace video {

namespace {
// The rect is all the null renderer knows of a draw's extent (it lays out no text).
bool CutAway(const RectF& rect, const std::optional<RectF>& clip) {
    if (!clip) return false;
    const RectF shown = Intersection(rect, *clip);
    return shown.w <= 0 || shown.h <= 0;
}
}  // namespace

void NullRenderer::BeginFrame(RGBA) {
    spriteDraws_ = 0;
    textDraws_ = 0;
    cutAway_ = 0;
}

void NullRenderer::DrawSprite(const SpriteDraw& draw) {
    if (CutAway(draw.rect, draw.clip)) {
        ++cutAway_;
        return;
    }
    ++spriteDraws_;
    ++totalSprites_;
}

void NullRenderer::DrawText(const TextDraw& draw) {
    if (CutAway(draw.rect, draw.clip)) {
        ++cutAway_;
        return;
    }
    ++textDraws_;
    ++totalTexts_;
}

// Fails on every call, with the reason in `error`.
bool NullRenderer::Screenshot(const std::string&, std::string& error) {
    error =
        "screenshots need a window: run without --headless (SDL_VIDEODRIVER=offscreen works "
        "without a display)";
    return false;
}

}  // namespace video
