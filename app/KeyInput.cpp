/*
 * Translates key names into key events, and key events into game shortcuts. FromName builds the
 * kind of event Route accepts, so a named key and a pressed one can share one path; Route hands it
 * to the event system, or to the window for full screen. No state is kept between calls.
 */
#include "KeyInput.h"

#include "platform/engine/EventSystem.h"

namespace app {

bool KeyInput::FromName(const std::string& name, video::InputEvent& out) {
    // Resets the whole event first, so no digit from an earlier use survives; an unknown name
    // therefore still overwrites `out`.
    out = {video::InputKind::Key};
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
        out.key = video::Key::Digit;
        out.digit = name[0] - '0';
    } else if (name == "Enter") {
        out.key = video::Key::Enter;
    } else if (name == "Space") {
        out.key = video::Key::Space;
    } else if (name == "Escape") {
        out.key = video::Key::Escape;
    } else if (name == "F11") {
        out.key = video::Key::FullScreen;
    } else {
        return false;
    }
    return true;
}

// Written out by hand: a name added to FromName must be added here too.
const char* KeyInput::Names() {
    return "1 to 9, Enter, Space, Escape or F11";
}

void KeyInput::Route(const video::InputEvent& key, engine::EventSystem& input,
                     video::Window& window) {
    switch (key.key) {
        case video::Key::Digit:
            // FromName yields only 1 to 9, but an event from elsewhere may hold another digit,
            // which is dropped.
            if (key.digit >= 1 && key.digit <= 9)
                input.KeyPress(engine::Shortcut::Numbered, key.digit);
            break;
        case video::Key::Enter:
        case video::Key::Space:
            input.KeyPress(engine::Shortcut::Confirm);
            break;
        case video::Key::Escape:
            input.KeyPress(engine::Shortcut::Back);
            break;
        case video::Key::FullScreen:
            window.ToggleFullScreen();
            break;
        case video::Key::None:
            break;
    }
}

}  // namespace app
