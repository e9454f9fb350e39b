#pragma once

#include "scenes/Content.h"

namespace engine {
class Engine;
}

namespace scenes {

// Builds one level screen (build indices 1 to 8) for the given order.
void BuildLevelScreen(engine::Engine& world, const LevelContent& level, const Content& content);

}  // namespace scenes
