#pragma once
// What changed since the frame on the screen, as the window areas to draw again. A draw
// that differs from the one in its place in that frame damages where it was and where it
// is now; draws alike in both frames leave alike pixels. Overlapping areas become one, so
// no pixel is drawn twice, and past a handful of areas they all become one. Past half the
// window, drawing only the areas saves less than it costs: the frame is drawn in full.
//
// Pure arithmetic on whole window pixels (x right, y down, as the window's own), with
// the rectangle rules of SDL's (an area of no width or height meets nothing).

#include <algorithm>
#include <cstddef>
#include <vector>

namespace video {

struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool Meets(const PixelBox& o) const;
    // The part within `o`; empty (all zero) where they do not meet.
    PixelBox Within(const PixelBox& o) const;
    // The smallest box holding both (an empty one adds nothing).
    PixelBox With(const PixelBox& o) const;
    std::size_t Pixels() const {
        return Empty() ? 0 : static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    }
    bool operator==(const PixelBox&) const = default;
};

class DamageTracker {
  public:
    // Up to this many separate areas are drawn again; more are drawn as one.
    static constexpr std::size_t kMaxAreas = 8;

    // A new frame for a window of `width` x `height` pixels: nothing damaged yet.
    void Start(int width, int height);
    // Draws `now` of the new frame and `was` of the one on the screen compared in order:
    // `alike(i)` says draw i is the same in both (and was drawn whole), `nowBox(i)` and
    // `wasBox(i)` are the window pixels draw i may touch in each.
    template <class Alike, class NowBox, class WasBox>
    void Compare(std::size_t now, std::size_t was, Alike alike, NowBox nowBox, WasBox wasBox) {
        const std::size_t both = std::min(now, was);
        for (std::size_t i = 0; i < std::max(now, was); ++i) {
            if (i < both && alike(i)) continue;
            if (i < was) Damage(wasBox(i));
            if (i < now) Damage(nowBox(i));
        }
    }
    // The window pixels in `area` are to be drawn again.
    void Damage(PixelBox area);

    const std::vector<PixelBox>& Areas() const { return areas_; }
    std::size_t Pixels() const;
    // Whether drawing only the areas pays (they cover at most half the window).
    bool PaysToClip() const;

  private:
    PixelBox window_;
    std::vector<PixelBox> areas_;
};

}  // namespace video
