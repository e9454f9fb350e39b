/*
 * Resolves sprite paths to files on disk once and answers later requests from a cache, so a file
 * added after the first request goes unseen.
 */
#include "platform/engine/Resources.h"

#include <filesystem>

#include "platform/engine/Core.h"
#include "platform/engine/Engine.h"

namespace engine {

Resources::Resources(std::string assetsFolder) : assetsFolder_(std::move(assetsFolder)) {}

Sprite Resources::LoadSprite(const std::string& resourcePath) {
    auto it = cache_.find(resourcePath);
    if (it != cache_.end()) return it->second;

    Sprite sprite{resourcePath, {}};
    namespace fs = std::filesystem;
    // The .svg wins when both files exist.
    for (const char* ext : {".svg", ".png"}) {
        fs::path candidate = fs::path(assetsFolder_) / "sprites" / (resourcePath + ext);
        std::error_code ec;
        // With ec, a file system error counts as not found instead of throwing.
        if (fs::is_regular_file(candidate, ec)) {
            sprite.file = candidate.string();
            break;
        }
    }
    if (sprite.Empty())
        Log::Warning("Resources -> no sprite \"" + resourcePath + "\" under " + assetsFolder_ +
                     "/sprites");
    // Misses are cached too, which keeps the warning from repeating.
    cache_.emplace(resourcePath, sprite);
    return sprite;
}

Sprite LoadSprite(const std::string& resourcePath) {
    return Engine::Current().Assets().LoadSprite(resourcePath);
}

}  // namespace engine
