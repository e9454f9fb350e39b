#pragma once
// The `dump` command's one JSON line: the scene index, the coin balance, whether the
// level is over, the wallet record as the save file holds it, every stored preference,
// the sound (the loop heard now, or null, and the effects heard since the previous
// dump, in order) and the active scene's node tree.

#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Engine;
}
namespace storage {
class PreferenceStore;
}
namespace audio {
class AudioService;
}

namespace app {

class SceneDump {
  public:
    // `prefs` may be null (then "prefs" is an empty object), and so may `audio` (no music,
    // nothing played). The effects reported are taken from `audio`: the next dump reports
    // only those heard after this one.
    static nlohmann::ordered_json Build(const engine::Engine& engine,
                                        const storage::PreferenceStore* prefs,
                                        audio::AudioService* audio = nullptr);
    // Build as one compact line, without the newline.
    static std::string Line(const engine::Engine& engine, const storage::PreferenceStore* prefs,
                            audio::AudioService* audio = nullptr);
};

}  // namespace app
