#include "game/SideInstructions.h"

#include "game/ItemManager.h"
#include "platform/engine/Widgets.h"

namespace game {

namespace {
constexpr const char* kTick = " \u2713";  // as the main item's rows are ticked
}

void SideInstructions::RemapReferences(const engine::Remapper& remap) {
    remap(items);
    for (Row& r : rows) remap(r.row);
}

bool SideInstructions::Placed(const ItemManager& items, const std::string& side) {
    return items.order.SideAdded(side);
}

void SideInstructions::Refresh() {
    if (!items) return;
    for (Row& r : rows) {
        if (!r.row || !Placed(*items, r.side)) continue;
        engine::Text* label = r.row->Child(0)->GetComponent<engine::Text>();
        if (label->text.find(kTick) == std::string::npos) label->text += kTick;
        if (auto* button = r.row->GetComponent<engine::Button>()) button->interactable = false;
    }
}

}  // namespace game
