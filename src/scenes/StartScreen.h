#pragma once

namespace engine {
class Engine;
}

namespace scenes {

struct Content;

// Build index 0: creates the scene-independent singletons (copies made on later
// visits remove themselves), the coin label, the play button and the shops.
void BuildStartScreen(engine::Engine& world, const Content& content);

}  // namespace scenes
