#pragma once
// The start screen's settings: a round button in the top bar's left corner and the
// panel it opens over the whole screen, with the sound, music, vibration and usage-data switches.

#include "platform/engine/Node.h"

namespace scenes {

// The button goes into `topBar` (inside the safe area), the panel under `canvas`, after
// the screen's other children and hidden until the button is pressed.
void BuildSettingsPanel(engine::Node& canvas, engine::Node& topBar);

}  // namespace scenes
