/*
 * Answers each question afresh: the level is looked up in the scene graph on every call and
 * nothing is cached, so an answer follows screens as they come and go. Whether the level is over
 * comes from GameManager instead.
 */
#include "game/LevelProbe.h"

#include "game/GameManager.h"
#include "game/ItemManager.h"
#include "game/UIManager.h"
#include "platform/engine/Engine.h"

namespace game {
namespace {

ItemManager* FindLevel(const engine::Engine& world) {
    ItemManager* found = nullptr;
    // Depth first, a node before its children; the lambda receives itself as `self` in order to
    // recurse.
    auto search = [&](auto& self, const engine::Node& n) -> void {
        // Once a level is found, the remaining nodes and roots return here, so the first match
        // stands.
        if (found || n.IsDestroyed()) return;
        if (auto* im = n.GetComponent<ItemManager>(); im && !im->IsDestroyed()) {
            found = im;
            return;
        }
        for (int i = 0; i < n.ChildCount(); ++i) self(self, *n.Child(i));
    };
    world.ForEachRoot([&](engine::Node& root) { search(search, root); });
    return found;
}

}  // namespace

bool LevelProbe::Playing() const {
    return FindLevel(world_) != nullptr;
}

bool LevelProbe::Over() const {
    const GameManager* gm = GameManager::Instance.Get();
    return gm && gm->isLevelComplete;
}

std::vector<std::string> LevelProbe::AcceptedIngredients() const {
    const ItemManager* level = FindLevel(world_);
    return level ? level->AcceptedIngredients() : std::vector<std::string>{};
}

engine::Node* LevelProbe::IngredientMenu() const {
    const ItemManager* level = FindLevel(world_);
    if (!level) return nullptr;
    const UIManager* ui = level->ui.Get();
    return ui ? ui->ingredients.node.Get() : nullptr;
}

}  // namespace game
