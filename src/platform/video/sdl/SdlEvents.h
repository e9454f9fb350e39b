#pragma once
// What SDL's events mean to the game: the pointer (the left mouse button, or the first
// finger down until it lifts) in canvas units, the keys that stand for taps, the window
// closed, hidden or shown. What concerns the window or its renderer rather than the game
// (a new size, lost textures) is handed back to the window, which deals with it.

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/video/CanvasMapping.h"
#include "platform/video/Renderer.h"

namespace video {

class SdlEvents {
  public:
    // Where the pointer lands: the canvas as the window shows it now, and the window's size
    // in points, which mouse positions come in (they differ from pixels on high-DPI screens).
    struct Space {
        const CanvasMapping* mapping = nullptr;
        int pointsWide = 0, pointsHigh = 0;
    };
    // What the window itself is to do about an event.
    enum class Effect { None, Resized, TargetsReset, DeviceReset };

    // Appends what `e` means to the game to `out`.
    Effect Translate(const SDL_Event& e, const Space& space, std::vector<InputEvent>& out);

    // The keys that stand for taps (and F11, Alt+Enter); nothing for any other key.
    static std::optional<InputEvent> KeyEvent(const SDL_Keysym& key);

  private:
    void Visibility(bool hidden, std::vector<InputEvent>& out);

    bool hidden_ = false;
    bool mouseDown_ = false;
    std::optional<SDL_FingerID> finger_;
};

}  // namespace video
