#pragma once
// The order's side items in the numbered list, after the main item's rows: a side's row
// is ticked once it is placed. Sides stay placed through a mistake, so their ticks come
// back when the list is cleared for the main item.

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace game {

class ItemManager;

class SideInstructions final : public engine::ComponentOf<SideInstructions> {
  public:
    struct Row {
        std::string side;               // the side item's name
        engine::Ref<engine::Node> row;  // a row of the list: a button, child 0 its label
    };
    engine::Ref<ItemManager> items;
    std::vector<Row> rows;

    // Ticks the rows of the sides placed so far; after every tap.
    void Refresh();
    // Whether `side` has been placed on this level.
    static bool Placed(const ItemManager& items, const std::string& side);

    void RemapReferences(const engine::Remapper& remap) override;
};

}  // namespace game
