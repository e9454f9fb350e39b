#pragma once
// The order's side items in the numbered list, after the main item's rows: a side's row
// is ticked once it is placed. Sides stay placed through a mistake, so their ticks come
// back when the list is cleared for the main item.

#include <string>
#include <vector>

#include "game/LevelPanels.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace game {

class ItemManager;

class SideInstructions final : public engine::ComponentOf<SideInstructions> {
  public:
    engine::Ref<ItemManager> items;
    std::vector<InstructionRow> rows;  // the sides' rows, each under the side's name

    // Ticks the rows of the sides placed so far; after every tap.
    void Refresh();
    // Whether `side` has been placed on this level.
    static bool Placed(const ItemManager& items, const std::string& side);

    void RemapReferences(const engine::Remapper& remap) override;
};

}  // namespace game
