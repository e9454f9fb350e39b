#pragma once
// The keys that stand for taps, on their way from the window (or a script's `key NAME`) to
// the event system: the number keys tap the ingredients in the panel's order, Enter and
// Space a result card's main button, Escape the open panel's way out or an ad's close
// control once it has one; each goes through the same path as a finger would (see
// engine::KeyShortcut). F11 and Alt+Enter toggle the window's full screen. No key quits
// the game: closing the window does.

#include <string>

#include "platform/video/Window.h"

namespace engine {
class EventSystem;
}

namespace app {

class KeyInput {
  public:
    // A script's key names: "1" to "9", "Enter", "Space", "Escape", "F11"; false when the
    // name is none of them.
    static bool FromName(const std::string& name, video::InputEvent& out);
    // The names FromName takes, for messages.
    static const char* Names();

    static void Route(const video::InputEvent& key, engine::EventSystem& input,
                      video::Window& window);
};

}  // namespace app
