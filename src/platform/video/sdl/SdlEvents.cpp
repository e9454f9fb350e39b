/*
 * Turns one SDL event at a time into at most one InputEvent appended to the caller's list, or into
 * an Effect returned for the window. Mouse and finger positions are both brought to window pixels
 * first, then go through the same canvas mapping. State kept between calls pairs the events up: a
 * move or release passes only after its own press, and a hide or show only when it changes the
 * last one reported. One object must therefore see the events in the order they came.
 */
#include "platform/video/sdl/SdlEvents.h"

namespace video {
namespace {

// Each axis has its own scale: a window 800 points and 1600 pixels wide gives 2, so x = 100
// becomes 200. A size of zero points leaves the axis unscaled instead of dividing by zero. The
// mapping must not be null.
PointF PointsToPixels(const SdlEvents::Space& space, float x, float y) {
    const CanvasMapping& m = *space.mapping;
    const int w = space.pointsWide, h = space.pointsHigh;
    const float sx = w > 0 ? static_cast<float>(m.WindowWidth()) / static_cast<float>(w) : 1;
    const float sy = h > 0 ? static_cast<float>(m.WindowHeight()) / static_cast<float>(h) : 1;
    return {x * sx, y * sy};
}

}  // namespace

std::optional<InputEvent> SdlEvents::KeyEvent(const SDL_Keysym& key) {
    InputEvent e{InputKind::Key};
    const SDL_Keycode k = key.sym;
    // Digit keycodes are consecutive, so SDLK_3 - SDLK_1 is 2, and adding 1 gives digit 3. Zero
    // lies outside both ranges and yields nothing.
    if (k >= SDLK_1 && k <= SDLK_9) {
        e.key = Key::Digit;
        e.digit = static_cast<int>(k - SDLK_1) + 1;
    } else if (k >= SDLK_KP_1 && k <= SDLK_KP_9) {
        e.key = Key::Digit;
        e.digit = static_cast<int>(k - SDLK_KP_1) + 1;
    } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
        // KMOD_ALT holds the bits of both Alt keys, so either one will do.
        e.key = (key.mod & KMOD_ALT) ? Key::FullScreen : Key::Enter;
    } else if (k == SDLK_SPACE) {
        e.key = Key::Space;
    } else if (k == SDLK_ESCAPE) {
        e.key = Key::Escape;
    } else if (k == SDLK_F11) {
        e.key = Key::FullScreen;
    } else {
        return std::nullopt;
    }
    return e;
}

void SdlEvents::Visibility(bool hidden, std::vector<InputEvent>& out) {
    // Several SDL events can tell of one change, such as minimized and then hidden; the first is
    // reported and the rest stop here. As hidden_ starts false, a window first shown reports
    // nothing.
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    out.push_back({hidden ? InputKind::Hidden : InputKind::Shown});
}

SdlEvents::Effect SdlEvents::Translate(const SDL_Event& e, const Space& space,
                                       std::vector<InputEvent>& out) {
    auto pointer = [&](InputKind kind, PointF windowPixels) {
        const PointF c = space.mapping->ToCanvas(windowPixels.x, windowPixels.y);
        out.push_back({kind, c.x, c.y});
    };
    switch (e.type) {
        case SDL_QUIT:
            out.push_back({InputKind::Quit});
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    return Effect::Resized;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    Visibility(true, out);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    Visibility(false, out);
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            Visibility(true, out);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            Visibility(false, out);
            break;
        // A touch also arrives as a synthetic mouse event; the finger event is
        // the one that counts, so the copy is dropped.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            pointer(InputKind::Press, PointsToPixels(space, static_cast<float>(e.button.x),
                                                     static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // With no button held the mouse is only hovering, which gives no Move.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            pointer(InputKind::Move, PointsToPixels(space, static_cast<float>(e.motion.x),
                                                    static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            pointer(InputKind::Release, PointsToPixels(space, static_cast<float>(e.button.x),
                                                       static_cast<float>(e.button.y)));
            break;
        // Fingers: the first one down is the pointer until it lifts; others are ignored.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The opposite copy: a touch that SDL made from the mouse, whose own event already
            // counts.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // SDL gives finger positions as fractions of the window, so they skip PointsToPixels:
            // 0.5 across 1600 pixels is 800.
            const PointF px{e.tfinger.x * static_cast<float>(space.mapping->WindowWidth()),
                            e.tfinger.y * static_cast<float>(space.mapping->WindowHeight())};
            if (e.type == SDL_FINGERDOWN) {
                if (finger_) break;
                finger_ = e.tfinger.fingerId;
                pointer(InputKind::Press, px);
            } else if (finger_ && *finger_ == e.tfinger.fingerId) {
                // The kind sent below comes from the event's type, so clearing finger_ first loses
                // nothing. Another finger still down does not take over; the next one to land
                // does.
                if (e.type == SDL_FINGERUP) finger_.reset();
                pointer(e.type == SDL_FINGERUP ? InputKind::Release : InputKind::Move, px);
            }
            break;
        }
        case SDL_KEYDOWN:
            // A key held down presses once, as a finger held on a button clicks once.
            if (e.key.repeat) break;
            if (const std::optional<InputEvent> key = KeyEvent(e.key.keysym)) out.push_back(*key);
            break;
        case SDL_RENDER_TARGETS_RESET:
            return Effect::TargetsReset;
        case SDL_RENDER_DEVICE_RESET:
            return Effect::DeviceReset;
        default:
            break;
    }
    return Effect::None;
}

}  // namespace video
