#pragma once
// A panel that covers part of its screen hides what it covers while it is open, and
// shows it again when it closes: a line of the screen below would read as the panel's.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace scenes {

class Covers final : public engine::ComponentOf<Covers> {
  public:
    std::vector<engine::Ref<engine::Node>> covered;

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::vector<engine::Ref<engine::Node>> hidden_;  // the ones this panel hid
};

}  // namespace scenes
