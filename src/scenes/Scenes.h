#pragma once
// The nine scenes of the game: build index 0 is the start screen, 1 to 8 the level
// screens. Each builder creates its node tree, layout and button bindings from the
// content file.

#include <string>

namespace engine {
class Engine;
}

namespace scenes {

// Loads and checks `<assetsFolder>/content.json` and registers the builders of every
// scene with the engine. False with a message naming the file and the entry when the
// content is malformed.
bool InstallScenes(engine::Engine& engine, const std::string& assetsFolder, std::string& error);

}  // namespace scenes
