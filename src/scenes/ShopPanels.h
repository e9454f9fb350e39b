#pragma once
// The start screen's shops: the shop button on the counter, the ingredient shop it
// opens, the upgrade shop of burger pictures and the help panel that tells which
// ingredients open which level screens.

#include <string>

#include "platform/engine/Node.h"

namespace game {
class UIManager;
}

namespace scenes {

struct Content;

// The picture the start screen shows as its burger: the upgrade shop's stored selection.
std::string SelectedBurgerSprite();

// The shop button (`shopButton`), left of the reward button on the counter below PLAY.
void BuildShopButton(engine::Node& canvas, game::UIManager& ui);

// The three panels, inactive, over everything built on `canvas` so far: call it after the
// screen's other controls. Sets the controller's `shopPanel`, `shopPanelNew` and
// `getMorePanel`; the hero picture ("Logo") follows the selection when the upgrade shop
// closes.
void BuildShopPanels(engine::Node& canvas, game::UIManager& ui, const Content& content);

}  // namespace scenes
