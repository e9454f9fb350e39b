#pragma once
// The page's side of a game in a browser: the main loop at the display's refresh rate
// (emscripten_set_main_loop), paused while the tab is hidden, the player's progress kept
// after every frame, and the few calls the page and its tests make into the game
// (window.orderup in app/web/loader.js): the scene dump, where a node is on the page, the
// ingredients the order takes next, the device's facts, and how far the game has run.

#include <memory>

namespace app {

class Session;

class WebPage {
  public:
    // Takes the session over and returns at once; the browser runs the frames from then on.
    static void Run(std::unique_ptr<Session> session);
    // Tells the page the game has stopped (start-up failed, or it ended) with this status.
    static void Stopped(int status);
};

}  // namespace app
