#include "SceneDump.h"

#include <cmath>
#include <optional>

#include "game/LevelProbe.h"
#include "platform/audio/AudioService.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"
#include "platform/storage/PreferenceStore.h"
#include "progress/SaveLevel.h"

namespace app {
namespace {

using nlohmann::ordered_json;

ordered_json NodeJson(const engine::Node& node) {
    ordered_json j = ordered_json::object();
    j["name"] = node.name;
    j["active"] = node.ActiveSelf();
    if (const engine::Text* text = node.GetComponent<engine::Text>()) j["text"] = text->text;
    // What a picture shows, so a script can tell which customer came or which face they make.
    if (const engine::Image* image = node.GetComponent<engine::Image>())
        if (!image->sprite.resourcePath.empty()) j["sprite"] = image->sprite.resourcePath;
    ordered_json children = ordered_json::array();
    for (int i = 0; i < node.ChildCount(); ++i) children.push_back(NodeJson(*node.Child(i)));
    j["children"] = std::move(children);
    return j;
}

// Whole balances read as integers ("coins": 35), others keep their fraction.
ordered_json Number(float value) {
    // The finite test and the bound come before the cast because converting a float that does not
    // fit an integer is undefined. 35.0 becomes 35; 12.5 stays as it is.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 2e9f)
        return static_cast<long long>(value);
    return value;
}

}  // namespace

ordered_json SceneDump::Build(const engine::Engine& engine, const storage::PreferenceStore* prefs,
                              audio::AudioService* audio) {
    ordered_json j = ordered_json::object();
    j["scene"] = engine.ActiveSceneIndex();

    const progress::SaveLevel* wallet = progress::SaveLevel::Instance.Get();
    j["coins"] = wallet ? Number(wallet->coinNumber) : ordered_json(0);
    j["levelOver"] = game::LevelProbe(engine).Over();

    ordered_json save = ordered_json::object();
    if (wallet) {
        // The record exactly as a save would write it; it is ours, so it parses.
        save = ordered_json::parse(wallet->ToJsonText(), nullptr, false);
        if (save.is_discarded()) save = ordered_json::object();
    }
    j["save"] = std::move(save);

    ordered_json stored = ordered_json::object();
    if (prefs) {
        // The entries come sorted, each key once: appended as they are, not looked up one
        // by one (an ordered object finds a key by walking its members, which made a dump of
        // 40,000 keys take seconds and one of a million never end).
        std::vector<storage::PreferenceEntry> entries = prefs->Entries();
        auto& members = static_cast<std::vector<std::pair<const std::string, ordered_json>>&>(
            stored.get_ref<ordered_json::object_t&>());
        members.reserve(entries.size());
        for (storage::PreferenceEntry& e : entries)
            members.emplace_back(std::move(e.key),
                                 e.IsInt()
                                     ? ordered_json(std::get<int32_t>(e.value))
                                     : ordered_json(std::move(std::get<std::string>(e.value))));
    }
    j["prefs"] = std::move(stored);

    ordered_json sound = ordered_json::object();
    const std::optional<std::string> music = audio ? audio->Music() : std::nullopt;
    sound["music"] = music ? ordered_json(*music) : ordered_json(nullptr);
    sound["played"] = audio ? ordered_json(audio->TakePlayed()) : ordered_json::array();
    j["audio"] = std::move(sound);

    ordered_json tree = ordered_json::array();
    for (const auto& root : engine.SceneRoots())
        if (!root->IsDestroyed()) tree.push_back(NodeJson(*root));
    j["tree"] = std::move(tree);
    return j;
}

// Indent -1 puts everything on one line, and line breaks inside texts are escaped, so a reader can
// take one line as one dump.
std::string SceneDump::Line(const engine::Engine& engine, const storage::PreferenceStore* prefs,
                            audio::AudioService* audio) {
    // Texts may hold bytes that are not UTF-8; they must not take the dump down.
    return Build(engine, prefs, audio)
        .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace app
