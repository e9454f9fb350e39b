#include "game/IngredientTaps.h"

#include "game/ItemManager.h"
#include "game/MistakeHint.h"
#include "game/SideInstructions.h"
#include "game/UIManager.h"
#include "game/WrongButton.h"

namespace game {

void IngredientTaps::RemapReferences(const engine::Remapper& remap) {
    remap(items);
    remap(ui);
    remap(sides);
    remap(hint);
}

void IngredientTaps::OnTap(engine::Button& tapped) {
    if (!items || !ui) return;
    const int before = items->order.PartsPlaced();
    const int mistakesBefore = items->order.Mistakes();
    // The button pressed is the one judged, and the one that shakes if it was wrong.
    items->ShowItem(tapped.node().name);
    Outcome outcome;
    outcome.placed = items->order.PartsPlaced() > before;
    outcome.cleared = items->order.PartsPlaced() < before;
    outcome.mistake = items->order.Mistakes() > mistakesBefore;
    for (const Follower& follower : followers_) follower(outcome);

    // Correct main-item taps tick the next instruction row; a mistake that takes the item
    // apart clears the list. Sides tick their own rows, again after a mistake cleared the
    // list; the first mistake ever says what it did.
    if (outcome.placed)
        ui->HideCompletedInstruction();
    else if (outcome.cleared)
        ui->ResetInstructions();
    if (sides) sides->Refresh();
    if (outcome.mistake) {
        if (hint) hint->OnMistake();
        WrongButton::Shake(tapped.node());
    }
}

}  // namespace game
