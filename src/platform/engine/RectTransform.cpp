/*
 * Computes size and position from anchors, pivot and offsets on each call and stores no result, so
 * a change in a parent shows at the next read. Size climbs through the parent rects until one has
 * none; AnchorReference builds on it, and ComputeLocalPosition and AssignLocalPosition add or
 * subtract that same reference.
 */
#include "platform/engine/RectTransform.h"

#include "platform/engine/Canvas.h"
#include "platform/engine/Node.h"

namespace engine {

const RectTransform* RectTransform::ParentRect() const {
    Node* parent = node().Parent();
    return parent ? parent->rectTransform() : nullptr;
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // With pivot p the anchored position is measured from the blended anchor point.
    sizeDelta = {-(left + right), -(bottom + top)};
    // Margins of 10 left and 30 right with pivot 0.5 give a size delta of -40 and an x of -10: in
    // a parent 100 wide the rect spans 10 to 70.
    anchoredPosition_ = {left * (1 - pivot.x) - right * pivot.x,
                         bottom * (1 - pivot.y) - top * pivot.y};
}

Vec2 RectTransform::Size() const {
    // Without a parent rect the anchors have nothing to measure against, so they are ignored.
    if (!ParentRect()) {
        if (const Canvas* canvas = node().canvas(); canvas && canvas->screenSpace)
            return canvas->ReferenceSize();
        return sizeDelta;
    }
    Vec2 parentSize = ParentRect()->Size();
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect();
    if (!parent) return {0, 0};
    Vec2 ps = parent->Size();
    // The reference point: anchors blended by this pivot, in the parent's rect,
    // measured from the parent's pivot.
    float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    return {(ax - parent->pivot.x) * ps.x, (ay - parent->pivot.y) * ps.y};
}

Vec3 RectTransform::ComputeLocalPosition() const {
    if (!ParentRect()) {
        if (const Canvas* canvas = node().canvas(); canvas && canvas->screenSpace) {
            Vec2 s = canvas->ReferenceSize();
            // This puts the bottom-left corner at the origin, whatever position was assigned
            // before.
            return {s.x * pivot.x, s.y * pivot.y, 0};
        }
    }
    Vec2 ref = AnchorReference();
    return {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, z_};
}

void RectTransform::AssignLocalPosition(Vec3 position) {
    Vec2 ref = AnchorReference();
    anchoredPosition_ = {position.x - ref.x, position.y - ref.y};
    z_ = position.z;
}

Rect RectTransform::WorldRect() const {
    Vec3 p = node().Position();
    Vec3 s = node().WorldScale();
    Vec2 size = Size();
    float w = size.x * s.x, h = size.y * s.y;
    return {p.x - pivot.x * w, p.y - pivot.y * h, w, h};
}

}  // namespace engine
