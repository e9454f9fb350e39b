#pragma once
// A canvas roots a tree of user-interface nodes. A screen canvas spans the reference
// resolution of its CanvasScaler (canvas units, origin bottom-left, y up). A world
// canvas holds scene objects in world units, seen by a camera centred on the origin
// that shows kWorldHalfHeight units above and below it.

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"

namespace engine {

class CanvasScaler final : public ComponentOf<CanvasScaler> {
  public:
    Vec2 referenceResolution{1080, 1920};
};

class Canvas final : public ComponentOf<Canvas> {
  public:
    static constexpr float kWorldHalfHeight = 5.0f;

    bool screenSpace = true;
    int sortingOrder = 0;  // higher draws later, on top

    Vec2 ReferenceSize() const {
        const CanvasScaler* scaler = node().GetComponent<CanvasScaler>();
        return scaler ? scaler->referenceResolution : Vec2{1080, 1920};
    }
    // Canvas units per world unit for world canvases.
    float PixelsPerUnit() const { return ReferenceSize().y / (2 * kWorldHalfHeight); }
    Vec2 WorldToCanvas(Vec3 world) const {
        Vec2 s = ReferenceSize();
        float ppu = PixelsPerUnit();
        return {s.x / 2 + world.x * ppu, s.y / 2 + world.y * ppu};
    }
};

}  // namespace engine
