#pragma once

namespace engine {
class Engine;
}

namespace scenes {

// Build index 0: creates the scene-independent singletons (copies made on later
// visits remove themselves), the coin label and the play button.
void BuildStartScreen(engine::Engine& world);

}  // namespace scenes
