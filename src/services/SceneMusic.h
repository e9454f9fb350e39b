#pragma once
// The music of a scene: when the scene starts, the player's stored switches reach the
// audio service and the scene's loop takes over from the previous scene's, fading.

#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Engine;
}

namespace services {

class SceneMusic final : public engine::ComponentOf<SceneMusic> {
  public:
    std::string loop;  // a name of Sounds::Loops()

    // A node of the scene being built that plays `loop`.
    static SceneMusic& Add(engine::Engine& world, const std::string& loop);

  protected:
    void Start() override;
};

}  // namespace services
