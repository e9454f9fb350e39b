/*
 * Brings the side items' rows in line with the order: Refresh asks which sides have been added,
 * then ticks their rows and disables their buttons.
 */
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
    return items.order.SideAdded(side);
}

void SideInstructions::Refresh() {
    if (!items) return;
    for (InstructionRow& row : rows) {
        if (!row.node || !Placed(*items, row.ingredient)) continue;
        // A row already ticked passes here again on the next Refresh, so the search keeps a second
        // tick off its label.
        if (row.label->text.find(kTick) == std::string::npos) row.label->text += kTick;
        if (row.button) row.button->interactable = false;
    }
}

}  // namespace game
