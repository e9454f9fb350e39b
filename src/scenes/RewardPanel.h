#pragma once

namespace engine {
class Node;
}
namespace game {
class UIManager;
}

namespace scenes {

// The start screen's key reward panel under `canvas` (the screen's interface root):
// the button that opens it (`OpenRewardPanel`, right of the shop button on the
// counter), the panel itself (`RewardPanel`, inactive until opened, its slots dealt
// as children "0" to "8") and the layer its coins fly on. `ui` shows the start screen's
// coin label, refreshed when the panel closes with its winnings in the wallet.
engine::Node& BuildRewardPanel(engine::Node& canvas, game::UIManager& ui);

}  // namespace scenes
