#include "platform/audio/sdl/MixerLibrary.h"

#include <dlfcn.h>

namespace audio {
namespace {

constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

struct Loaded {
    MixerLibrary library{};
    bool ready = false;
    std::string error;
};

template <class Function>
bool Find(void* handle, const char* name, Function& out, std::string& missing) {
    out = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!out) missing = name;
    return out != nullptr;
}

Loaded Open() {
    Loaded loaded;
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        loaded.error = std::string("cannot load ") + kLibrary + " (" + (why ? why : "unknown") +
                       "; Debian: install libsdl2-mixer-2.0-0)";
        return loaded;
    }
    MixerLibrary& m = loaded.library;
    std::string missing;
    loaded.ready = Find(handle, "Mix_OpenAudioDevice", m.openAudioDevice, missing) &&
                   Find(handle, "Mix_CloseAudio", m.closeAudio, missing) &&
                   Find(handle, "Mix_AllocateChannels", m.allocateChannels, missing) &&
                   Find(handle, "Mix_ReserveChannels", m.reserveChannels, missing) &&
                   Find(handle, "Mix_LoadWAV_RW", m.loadWavRw, missing) &&
                   Find(handle, "Mix_FreeChunk", m.freeChunk, missing) &&
                   Find(handle, "Mix_PlayChannelTimed", m.playChannelTimed, missing) &&
                   Find(handle, "Mix_FadeInChannelTimed", m.fadeInChannelTimed, missing) &&
                   Find(handle, "Mix_FadeOutChannel", m.fadeOutChannel, missing) &&
                   Find(handle, "Mix_HaltChannel", m.haltChannel, missing) &&
                   Find(handle, "Mix_Playing", m.playing, missing) &&
                   Find(handle, "Mix_GetChunk", m.getChunk, missing) &&
                   Find(handle, "Mix_FadingChannel", m.fadingChannel, missing) &&
                   Find(handle, "Mix_Pause", m.pause, missing) &&
                   Find(handle, "Mix_Resume", m.resume, missing);
    if (!loaded.ready) loaded.error = std::string(kLibrary) + " has no " + missing;
    return loaded;
}

}  // namespace

const MixerLibrary* MixerLibrary::Load(std::string& error) {
    static const Loaded loaded = Open();
    if (!loaded.ready) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace audio
