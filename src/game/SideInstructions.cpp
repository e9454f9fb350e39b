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
    if (side == "drink yellow") return items.drinkYellowSelected;
    if (side == "fries") return items.friesSelected;
    if (side == "donut pink") return items.donutPinkSelected;
    if (side == "donut dark") return items.donutDarkSelected;
    return false;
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
