#include "game/SideInstructions.h"

#include "game/ItemManager.h"
#include "platform/engine/Widgets.h"

namespace game {

namespace {
constexpr const char* kTick = " \u2713";  // as the main item's rows are ticked
}

void SideInstructions::RemapReferences(const engine::Remapper& remap) {
    remap(items);
    for (InstructionRow& row : rows) row.Remap(remap);
}

bool SideInstructions::Placed(const ItemManager& items, const std::string& side) {
    if (side == "drink yellow") return items.drinkYellowSelected;
    if (side == "fries") return items.friesSelected;
    if (side == "donut pink") return items.donutPinkSelected;
    if (side == "donut dark") return items.donutDarkSelected;
    return false;
}

void SideInstructions::Refresh() {
    if (!items) return;
    for (InstructionRow& row : rows) {
        if (!row.node || !Placed(*items, row.ingredient)) continue;
        if (row.label->text.find(kTick) == std::string::npos) row.label->text += kTick;
        if (row.button) row.button->interactable = false;
    }
}

}  // namespace game
