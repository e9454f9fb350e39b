// The module of the windowed backends (see WindowBackend.h): SdlWindow with its
// SdlRenderer, and SdlAudio, behind the one entry point the program looks up.

#include <memory>
#include <string>

#include "WindowBackend.h"
#include "WindowInterface.h"
#include "platform/audio/sdl/SdlAudio.h"
#include "platform/video/sdl/SdlRenderer.h"

namespace {

video::OpenedWindow OpenWindow(int width, int height, std::string& error) {
    video::SdlOptions options;
    options.windowWidth = width;
    options.windowHeight = height;
    return video::SdlRenderer::OpenWindow(options, error);
}

std::unique_ptr<audio::AudioService> OpenSound(const std::string& soundsFolder) {
    return std::make_unique<audio::SdlAudio>(soundsFolder);
}

const app::WindowBackend kBackend{&OpenWindow, &OpenSound};

}  // namespace

extern "C" const char OrderUpWindowInterface[] = ORDERUP_WINDOW_INTERFACE;

extern "C" const app::WindowBackend* OrderUpWindowBackend() {
    return &kBackend;
}
