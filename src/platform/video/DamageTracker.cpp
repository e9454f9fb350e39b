/*
 * Collects the window areas to redraw as a short list of boxes that never overlap. Start sets the
 * window and must come first, since Damage cuts each box to it and drops what falls outside.
 * Compare feeds Damage, and PaysToClip then weighs the result.
 */
#include "platform/video/DamageTracker.h"

namespace video {

bool PixelBox::Meets(const PixelBox& o) const {
    if (Empty() || o.Empty()) return false;
    // Strict comparison below: boxes that only share an edge, such as x 0 to 10 and 10 to 20, do
    // not meet.
    const int x0 = std::max(x, o.x), x1 = std::min(x + w, o.x + o.w);
    const int y0 = std::max(y, o.y), y1 = std::min(y + h, o.y + o.h);
    return x1 > x0 && y1 > y0;
}

PixelBox PixelBox::Within(const PixelBox& o) const {
    if (!Meets(o)) return {};
    const int x0 = std::max(x, o.x), x1 = std::min(x + w, o.x + o.w);
    const int y0 = std::max(y, o.y), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelBox PixelBox::With(const PixelBox& o) const {
    if (Empty()) return o.Empty() ? PixelBox{} : o;
    if (o.Empty()) return *this;
    const int x0 = std::min(x, o.x), x1 = std::max(x + w, o.x + o.w);
    const int y0 = std::min(y, o.y), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

void DamageTracker::Start(int width, int height) {
    window_ = {0, 0, width, height};
    areas_.clear();
}

void DamageTracker::Damage(PixelBox area) {
    area = area.Within(window_);
    if (area.Empty()) return;
    // Overlapping areas become one, so no pixel is drawn twice.
    for (std::size_t i = 0; i < areas_.size();) {
        if (area.Meets(areas_[i])) {
            area = area.With(areas_[i]);
            areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(i));
            // The grown box may now meet areas already passed over, so the scan starts again; each
            // merge removes one area, so it ends.
            i = 0;
        } else {
            ++i;
        }
    }
    areas_.push_back(area);
    if (areas_.size() > kMaxAreas) {
        PixelBox all = areas_[0];
        for (const PixelBox& a : areas_) all = all.With(a);
        areas_.assign(1, all);
    }
}

// A plain sum counts no pixel twice, because Damage keeps the areas apart.
std::size_t DamageTracker::Pixels() const {
    std::size_t pixels = 0;
    for (const PixelBox& a : areas_) pixels += a.Pixels();
    return pixels;
}

bool DamageTracker::PaysToClip() const {
    // Doubling avoids the rounding of a halved window: of 100 pixels, 50 still pays and 51 does
    // not.
    return Pixels() * 2 <= window_.Pixels();
}

}  // namespace video
