#pragma once
// The windowed backends, the SDL window and the sound mixed on SDL's audio device, live
// in a module of their own (liborderup_window.so, beside the program) that is loaded
// only when a window is asked for. A headless run never maps SDL, its image and font
// libraries and the sixty-odd libraries they bring in, so it starts sooner and stays
// smaller; a windowed one loads them once, right before it opens the window.
//
// The module logs through the program's own log: the program exports core's symbols
// and the module's calls bind to them, so its lines reach the same console and file.

#include <memory>
#include <string>

namespace audio {
class AudioService;
}
namespace video {
struct OpenedWindow;
}

namespace app {

struct WindowBackend {
    // The window and its renderer, not yet drawing (see WindowRenderer); nulls and a
    // message when no window opens.
    video::OpenedWindow (*openWindow)(int width, int height, std::string& error) = nullptr;
    // Sound through the audio device, which opens at the first sound.
    std::unique_ptr<audio::AudioService> (*openSound)(const std::string& soundsFolder) = nullptr;

    // The module beside this program, loaded at the first call and kept; null and a
    // message naming the file when it cannot be loaded.
    static const WindowBackend* Load(std::string& error);
};

}  // namespace app

// The module's one entry point.
extern "C" const app::WindowBackend* OrderUpWindowBackend();
// The hash of the headers the module was built with (ORDERUP_WINDOW_INTERFACE), which must
// be the program's own. A string of its own rather than a member of WindowBackend, so that
// it is read before anything else of the module is touched, whatever a module of another
// build put where: the builds before it had a version number first in the struct.
extern "C" const char OrderUpWindowInterface[];
