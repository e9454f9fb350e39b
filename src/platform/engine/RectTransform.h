#pragma once
// The layout of a user-interface node: anchors in the parent's rectangle, a pivot,
// an anchored position and a size delta. The node's local position is derived from
// them, so a parent that changes size (safe-area fitting) carries its children along.
// A root with a Canvas spans the canvas: the reference resolution, origin bottom-left.

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"

namespace engine {

class RectTransform final : public ComponentOf<RectTransform> {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vec2 position) { anchoredPosition_ = position; }
    float Z() const { return z_; }

    // Anchors change, the anchored position stays (the node moves with its anchors).
    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Convenience for builders: fixed-size rect anchored at one point of the parent.
    void Place(Vec2 anchor, Vec2 position, Vec2 size) {
        anchorMin = anchorMax = anchor;
        anchoredPosition_ = position;
        sizeDelta = size;
    }
    // Stretch over the parent, inset by the given margins.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // Size of this rect in its own units.
    Vec2 Size() const;
    float Width() const { return Size().x; }
    float Height() const { return Size().y; }
    // The rect in world units (canvas units under a screen canvas), scale included.
    Rect WorldRect() const;

    // Used by Node: the local position implied by the layout, and its inverse.
    Vec3 ComputeLocalPosition() const;
    void AssignLocalPosition(Vec3 position);

  private:
    const RectTransform* ParentRect() const;
    Vec2 AnchorReference() const;  // relative to the parent's pivot
    Vec2 anchoredPosition_;
    float z_ = 0;
};

}  // namespace engine
