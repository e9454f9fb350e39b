#include "platform/device/web/BrowserDeviceActions.h"

#include <emscripten/emscripten.h>

#include "platform/core/Log.h"

namespace device {
namespace {

// The bodies are JavaScript.
// clang-format off
EM_JS(void, orderup_open_url, (const char* url), {
    // noopener: the opened page gets no hold on the game's page.
    window.open(UTF8ToString(url), '_blank', 'noopener');
});

EM_JS(int, orderup_vibrate, (int ms), {
    return navigator.vibrate ? (navigator.vibrate(ms) ? 1 : 0) : 0;
});
// clang-format on

}  // namespace

void BrowserDeviceActions::OpenURL(const std::string& url) {
    core::Log::Info("Application -> OpenURL " + url);
    orderup_open_url(url.c_str());
}

void BrowserDeviceActions::Vibrate() {
    core::Log::Info("Handheld -> Vibrate");
    orderup_vibrate(kVibrateMs);
}

}  // namespace device
