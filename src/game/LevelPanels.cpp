/*
 * Carries each panel's references through a remapper, panels passing the call down to their rows
 * and buttons, finds an ingredient's button by its node's name, and opens or closes the two exits
 * together.
 */
#include "game/LevelPanels.h"

#include "game/GameManager.h"

namespace game {

void TopBar::Remap(const engine::Remapper& remap) {
    remap(restartPanel);
    remap(restart);
    remap(timer);
    remap(timerFill);
    remap(tutorialHint);
    remap(coinPanel);
    remap(coinAmount);
}

void InstructionRow::Remap(const engine::Remapper& remap) {
    remap(node);
    remap(button);
    remap(label);
    remap(breathe);
}

void OrderTicket::Remap(const engine::Remapper& remap) {
    remap(node);
    remap(card);
    remap(header);
    remap(list);
    for (InstructionRow& row : rows) row.Remap(remap);
}

void IngredientButton::Remap(const engine::Remapper& remap) {
    remap(button);
    remap(back);
    remap(icon);
    remap(finger);
}

// The pointer leads into `buttons`, so adding or removing entries there can leave it dangling.
// Entries without a button are passed over.
const IngredientButton* IngredientPanel::Named(const std::string& ingredient) const {
    for (const IngredientButton& b : buttons)
        if (b.button && b.button->node().name == ingredient) return &b;
    return nullptr;
}

void IngredientPanel::Remap(const engine::Remapper& remap) {
    remap(node);
    remap(back);
    for (IngredientButton& b : buttons) b.Remap(remap);
}

void ResultCard::Remap(const engine::Remapper& remap) {
    remap(panel);
    remap(card);
}

void WayOut::Unlock() const {
    // The flag is set for a lost level too, so a late Unlock leaves the exits as they were.
    if (GameManager::Instance && GameManager::Instance->isLevelComplete) return;
    Set(true);
}

// Const because only the buttons change, not the references; an absent button is skipped.
void WayOut::Set(bool open) const {
    for (const engine::Ref<engine::Button>& button : {restart, cancel})
        if (button) button->interactable = open;
}

void WayOut::Remap(const engine::Remapper& remap) {
    remap(restart);
    remap(cancel);
}

}  // namespace game
