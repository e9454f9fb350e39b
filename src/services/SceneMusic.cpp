/*
 * Creates a scene's music node and, when it starts, hands its loop to Sounds.
 */
#include "services/SceneMusic.h"

#include "platform/engine/Engine.h"
#include "services/Sounds.h"

namespace services {

SceneMusic& SceneMusic::Add(engine::Engine& world, const std::string& loop) {
    auto& music = world.CreateNode("Music").AddComponent<SceneMusic>();
    music.loop = loop;
    return music;
}

void SceneMusic::Start() {
    // Before the loop, so it starts under the player's stored choice.
    Sounds::ApplyStoredSwitches();
    Sounds::Music(loop);
}

}  // namespace services
