#pragma once
// The headless backend: draws nothing and has no window (NullWindow stands in for one),
// so tests, automation and benchmarks run anywhere. It counts what it was asked to draw, which lets
// tests see that a scene renders without looking at pixels. A draw that its clip cuts away whole
// (its rect wholly outside the clip) would show nothing anywhere: it is counted apart, as cut away,
// not as drawn.

#include "platform/video/Renderer.h"

namespace video {

class NullRenderer final : public Renderer {
  public:
    void BeginFrame(RGBA clear) override;
    void DrawSprite(const SpriteDraw& draw) override;
    void DrawText(const TextDraw& draw) override;
    void EndFrame() override { ++frames_; }

    bool Screenshot(const std::string& file, std::string& error) override;

    // Draw calls since the last BeginFrame, and frames ended in all.
    int SpriteDraws() const { return spriteDraws_; }
    int TextDraws() const { return textDraws_; }
    // Draws since the last BeginFrame that their clip cut away whole.
    int CutAwayDraws() const { return cutAway_; }
    long long Frames() const { return frames_; }
    // Totals over every frame.
    long long TotalSpriteDraws() const { return totalSprites_; }
    long long TotalTextDraws() const { return totalTexts_; }

  private:
    int spriteDraws_ = 0, textDraws_ = 0, cutAway_ = 0;
    long long frames_ = 0, totalSprites_ = 0, totalTexts_ = 0;
};

}  // namespace video
