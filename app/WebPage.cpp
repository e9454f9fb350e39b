#include "WebPage.h"

#include <emscripten/emscripten.h>

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "GameLoop.h"
#include "NodeLookup.h"
#include "SceneDump.h"
#include "Session.h"
#include "game/LevelProbe.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"
#include "platform/video/web/CanvasWindow.h"

namespace app {
namespace {

// The page's one game.
std::unique_ptr<Session> current;
std::string answer;  // the last text handed to the page; valid until the next call

// The body is JavaScript.
// clang-format off
EM_JS(void, orderup_page_stopped, (int status), {
    Module['orderupExitStatus'] = status;
    if (Module['orderupStopped']) Module['orderupStopped'](status);
});
// clang-format on

void Stop(int status) {
    emscripten_cancel_main_loop();
    current.reset();
    WebPage::Stopped(status);
}

void Frame() {
    if (!current) return;
    try {
        const std::optional<int> status = current->Loop().Step();
        current->KeepProgress();
        if (status) Stop(*status);
    } catch (const std::exception& e) {
        core::Log::Errorf("stopped by an unexpected error: {}", e.what());
        Stop(1);
    }
}

const char* Answer(const nlohmann::json& j) {
    answer = j.dump();
    return answer.c_str();
}

}  // namespace

void WebPage::Run(std::unique_ptr<Session> session) {
    current = std::move(session);
    if (auto* canvas = dynamic_cast<video::CanvasWindow*>(&current->Window())) {
        canvas->SetVisibilityListener([](bool hidden) {
            if (!current) return;
            // No frame runs while the tab is hidden, so the loop would see the tab hidden
            // only once it is back: the game's pause (its time and its sound, as under an
            // ad) is taken here, at once.
            if (hidden) {
                // The player may close the tab next.
                current->KeepProgress();
                emscripten_pause_main_loop();
                current->Loop().SetHidden(true);
            } else {
                current->Loop().SetHidden(false);
                emscripten_resume_main_loop();
            }
        });
    }
    const std::optional<int> status = current->Loop().Begin();
    current->KeepProgress();
    if (status) {
        current.reset();
        Stopped(*status);
        return;
    }
    // 0 frames per second: at the display's refresh (requestAnimationFrame).
    emscripten_set_main_loop(&Frame, 0, 0);
}

void WebPage::Stopped(int status) {
    orderup_page_stopped(status);
}

}  // namespace app

// What the page's script may ask; each answer is JSON text.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* orderup_dump() {
    using app::current;
    if (!current) return app::Answer(nullptr);
    app::answer = app::SceneDump::Line(current->World(), &current->Prefs(),
                                       current->World().Services().audio);
    return app::answer.c_str();
}

// Where the first node on the screen at PATH (NAME or PARENT/NAME) is, in CSS pixels from
// the canvas element's top-left corner, and whether it is a button that takes a tap now.
EMSCRIPTEN_KEEPALIVE const char* orderup_find(const char* path) {
    using app::current;
    nlohmann::json j = nlohmann::json::object();
    const auto* canvas =
        current ? dynamic_cast<const video::CanvasWindow*>(&current->Window()) : nullptr;
    if (!canvas) {
        j["found"] = false;
        j["why"] = "the game is not running in this page";
        return app::Answer(j);
    }
    engine::Rect rect;
    std::string why;
    engine::Node* node = app::NodeLookup::FindOnScreen(current->World(), path, rect, why);
    j["found"] = node != nullptr;
    if (!node) {
        j["why"] = why;
        return app::Answer(j);
    }
    const video::PixelRect px =
        canvas->Mapping().ToWindow(video::RectF{rect.x, rect.y, rect.width, rect.height});
    const float ratio = canvas->DevicePixelRatio();
    j["x"] = px.x / ratio;
    j["y"] = px.y / ratio;
    j["width"] = px.w / ratio;
    j["height"] = px.h / ratio;
    const engine::Button* button = node->GetComponent<engine::Button>();
    j["button"] = button != nullptr;
    // Right after a click that changed the scene, a press at its spot is still taken for
    // the rest of that double click: not yet a tap this button takes.
    j["interactable"] =
        button && button->enabled() && button->interactable &&
        !current->World().Events().HoldsPress(rect.Center(), current->World().UnscaledTime());
    return app::Answer(j);
}

// How far the game has run: frames run and game time in seconds.
EMSCRIPTEN_KEEPALIVE const char* orderup_frames() {
    using app::current;
    nlohmann::json j = nlohmann::json::object();
    if (!current) return app::Answer(j);
    j["run"] = current->Loop().FramesRun();
    j["presented"] = current->Loop().FramesPresented();
    j["time"] = current->World().Time();
    return app::Answer(j);
}

// The device's facts as the game has them (from the browser, then the settings): never the
// deployment's values, which may hold secrets.
EMSCRIPTEN_KEEPALIVE const char* orderup_device() {
    using app::current;
    nlohmann::json j = nlohmann::json::object();
    if (!current) return app::Answer(j);
    const engine::Platform& platform = current->World().Device();
    j["systemLanguage"] = platform.Application().systemLanguage;
    j["model"] = platform.Device().model;
    j["operatingSystem"] = platform.Device().operatingSystem;
    j["processorType"] = platform.Device().processorType;
    const engine::ScreenInfo& screen = platform.Screen();
    j["screen"] = {
        {"width", screen.width},
        {"height", screen.height},
        {"safeArea",
         {screen.safeArea.x, screen.safeArea.y, screen.safeArea.width, screen.safeArea.height}}};
    return app::Answer(j);
}

// The paths (MENU/NAME) of the ingredient buttons the order takes at this moment.
EMSCRIPTEN_KEEPALIVE const char* orderup_accepted() {
    using app::current;
    nlohmann::json j = nlohmann::json::array();
    if (!current) return app::Answer(j);
    const game::LevelProbe level(current->World());
    const engine::Node* menu = level.IngredientMenu();
    if (!level.Playing() || level.Over() || !menu) return app::Answer(j);
    for (const std::string& name : level.AcceptedIngredients())
        j.push_back(menu->name + "/" + name);
    return app::Answer(j);
}

}  // extern "C"
