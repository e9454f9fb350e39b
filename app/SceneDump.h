#pragma once
// The `dump` command's one JSON line: the scene index, the coin balance, whether the
// level is over, the wallet record as the save file holds it, every stored preference
// and the active scene's node tree.

#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Engine;
}
namespace storage {
class PreferenceStore;
}

namespace app {

class SceneDump {
  public:
    // `prefs` may be null (then "prefs" is an empty object).
    static nlohmann::ordered_json Build(const engine::Engine& engine,
                                        const storage::PreferenceStore* prefs);
    // Build as one compact line, without the newline.
    static std::string Line(const engine::Engine& engine, const storage::PreferenceStore* prefs);
};

}  // namespace app
