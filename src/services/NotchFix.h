#pragma once
// Keeps a full-screen panel inside the screen's safe area (what notches, rounded
// corners and system bars leave free): whenever the safe area differs from the one it
// applied last, the panel's anchors are set to cover exactly the safe area of its
// parent, which is expected to span the whole screen. Checked every frame; anchors are
// written, and the change logged, only when the safe area changed.

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Object.h"
#include "platform/engine/RectTransform.h"

namespace services {

class NotchFix final : public engine::ComponentOf<NotchFix> {
  public:
    engine::Ref<engine::RectTransform> Panel;
    engine::Rect LastSafeArea{0, 0, 0, 0};

    void Refresh();
    static engine::Rect GetSafeArea();
    void ApplySafeArea(engine::Rect r);

    void RemapReferences(const engine::Remapper& remap) override { remap(Panel); }

  protected:
    void Awake() override;
    void Update() override;
};

}  // namespace services
