/*
 * Compares the device's safe area with the last one applied, once on waking and then every frame,
 * and turns a changed one into panel anchors.
 */
#include "services/NotchFix.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"

namespace services {

void NotchFix::Awake() {
    Panel = node().rectTransform();
    Refresh();
}

void NotchFix::Update() {
    Refresh();
}

engine::Rect NotchFix::GetSafeArea() {
    return engine::World().Device().Screen().safeArea;
}

void NotchFix::Refresh() {
    const engine::Rect safeArea = GetSafeArea();
    if (safeArea != LastSafeArea) ApplySafeArea(safeArea);
}

void NotchFix::ApplySafeArea(engine::Rect r) {
    LastSafeArea = r;
    const engine::ScreenInfo& screen = engine::World().Device().Screen();
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    // Anchors are fractions of the full screen: on 1000 by 2000, a safe area at y=100 with height
    // 1800 and full width gives (0, 0.05) to (1, 0.95).
    Panel->SetAnchors({r.x / w, r.y / h}, {(r.x + r.width) / w, (r.y + r.height) / h});
    core::Log::Infof(
        "New safe area applied to {}: x={}, y={}, w={}, h={} on full extents w={}, h={}",
        node().name, r.x, r.y, r.width, r.height, screen.width, screen.height);
}

}  // namespace services
