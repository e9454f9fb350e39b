/*
 * Opens a resizable SDL window and keeps the mapping between its pixels and the canvas in step
 * with both sizes. Open starts SDL's video subsystem, rejects a display nobody asked for or could
 * see, creates the window and measures it. Later resizes and canvas changes both go through
 * FollowSize, which rebuilds the mapping that PollEvents hands to the event translation. A
 * renderer attached afterwards becomes the source of the pixel size and is told through a callback
 * when its textures are lost.
 */
#include "platform/video/sdl/SdlWindow.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace video {
namespace {

std::string NoDisplay(const std::string& why) {
    return "cannot open a window (" + why +
           "). Run with --headless, or set SDL_VIDEODRIVER=offscreen to draw without a display.";
}

// Drivers that draw into memory only: fine when asked for (screenshots, tests), but a
// window nobody can see when SDL falls back to them on a machine without a display.
bool ShowsNothing(const char* driver) {
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

bool DriverAskedFor() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as not asked for.
    return asked && *asked;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const SdlWindowOptions& options, std::string& error) {
    std::unique_ptr<SdlWindow> window(new SdlWindow(options));
    // On failure the half-opened window is destroyed here, and its destructor undoes just the
    // steps that had succeeded.
    if (!window->Open(error)) return nullptr;
    return window;
}

SdlWindow::SdlWindow(const SdlWindowOptions& options)
    : options_(options), canvasW_(options.canvasWidth), canvasH_(options.canvasHeight) {}

SdlWindow::~SdlWindow() {
    // The window goes before the subsystem it belongs to.
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = NoDisplay(SDL_GetError());
        return false;
    }
    videoInit_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (ShowsNothing(driver) && !DriverAskedFor()) {
        error = NoDisplay(std::string("no display found: SDL fell back to its ") + driver +
                          " driver, which shows nothing");
        return false;
    }
    window_ =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options_.width, 1), std::max(options_.height, 1),
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        // Asked for a driver without a display, the advice to use one would be no help.
        if (ShowsNothing(driver))
            error = "cannot open a " + std::to_string(options_.width) + " x " +
                    std::to_string(options_.height) + " window with the " + driver + " driver (" +
                    SDL_GetError() + "); choose a smaller --window";
        else
            error = NoDisplay(SDL_GetError());
        return false;
    }
    FollowSize();
    return true;
}

void SdlWindow::AttachRenderer(SDL_Renderer* renderer,
                               std::function<void(SdlEvents::Effect)> resets) {
    renderer_ = renderer;
    resets_ = std::move(resets);
}

void SdlWindow::FollowSize() {
    int w = 0, h = 0;
    // Before the renderer, the window's size in pixels stands for its output size.
    if (renderer_) {
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
    } else {
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    }
    // The last usable mapping stays in place until the window has an area again.
    if (w <= 0 || h <= 0) return;  // minimised
    if (w == mapping_.WindowWidth() && h == mapping_.WindowHeight() && mapping_.Scale() > 0 &&
        mapping_.CanvasWidth() == canvasW_ && mapping_.CanvasHeight() == canvasH_)
        return;
    mapping_ = CanvasMapping(canvasW_, canvasH_, w, h);
}

void SdlWindow::SetCanvasSize(float width, float height) {
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes.
    if (!(width > 0) || !(height > 0)) return;
    canvasW_ = width;
    canvasH_ = height;
    FollowSize();
}

void SdlWindow::ToggleFullScreen() {
    if (!window_) return;
    // The desktop full-screen flag contains this bit, so the test recognises the mode set below.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    // The desktop's own resolution: the game's canvas grows to the screen's shape, and
    // nothing has to change the display's mode.
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        core::Log::Warningf("video: cannot {} full screen: {}", full ? "leave" : "enter",
                            SDL_GetError());
}

void SdlWindow::PollEvents(std::vector<InputEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Built anew for each event, since a resize handled earlier in this loop changes the
        // sizes. Window size is in points and the mapping in pixels: on a 2x display, 540 points
        // across are 1080 pixels.
        SdlEvents::Space space{&mapping_};
        SDL_GetWindowSize(window_, &space.pointsWide, &space.pointsHigh);
        switch (const SdlEvents::Effect effect = events_.Translate(e, space, out)) {
            case SdlEvents::Effect::None:
                break;
            case SdlEvents::Effect::Resized:
                // The mapping is renewed first, so events translated after this one already use
                // the new size.
                FollowSize();
                out.push_back({InputKind::Resized});
                break;
            case SdlEvents::Effect::TargetsReset:
            case SdlEvents::Effect::DeviceReset:
                if (resets_) resets_(effect);
                break;
        }
    }
}

void SdlWindow::WaitEvents(int timeoutMs) {
    // With a null event SDL leaves what arrived in the queue for PollEvents. A negative timeout
    // would wait without limit, so it becomes 0, which returns at once.
    SDL_WaitEventTimeout(nullptr, std::max(timeoutMs, 0));
}

}  // namespace video
