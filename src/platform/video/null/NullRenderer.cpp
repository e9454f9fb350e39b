/*
 * Counts draw calls in place of drawing: BeginFrame zeroes the per-frame counters, while the
 * totals keep growing.
 */
#include "platform/video/null/NullRenderer.h"

namespace video {

void NullRenderer::BeginFrame(RGBA) {
    spriteDraws_ = 0;
    textDraws_ = 0;
}

void NullRenderer::DrawSprite(const SpriteDraw&) {
    ++spriteDraws_;
    ++totalSprites_;
}

void NullRenderer::DrawText(const TextDraw&) {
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
