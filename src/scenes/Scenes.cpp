/*
 * Loads the content file once, then registers a builder for the start screen and one per level; a
 * failed load registers nothing.
 */
#include "scenes/Scenes.h"

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/storage/Files.h"
#include "scenes/Content.h"
#include "scenes/LevelScreen.h"
#include "scenes/StartScreen.h"

namespace scenes {

bool InstallScenes(engine::Engine& world, const std::string& assetsFolder, std::string& error) {
    auto content = std::make_shared<Content>();
    if (!LoadContent(storage::Files::PathJoin(assetsFolder, "content.json"), *content, error))
        return false;
    world.RegisterScene(0, [content](engine::Engine& w) { BuildStartScreen(w, *content); });
    for (const auto& [index, level] : content->levels) {
        // Each builder holds the shared content, keeping it alive after this function returns, and
        // looks its level up by index.
        world.RegisterScene(index, [content, index = index](engine::Engine& w) {
            BuildLevelScreen(w, content->levels.at(index), *content);
        });
    }
    return true;
}

}  // namespace scenes
