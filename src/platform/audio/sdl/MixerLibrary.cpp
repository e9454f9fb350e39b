/*
 * Fills a table of SDL2_mixer function pointers at run time. Load hands out one shared result,
 * which Open builds by opening the library and then looking up each call by name.
 */
#include "platform/audio/sdl/MixerLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace audio {
namespace {

using core::SharedLibrary;

constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

struct Loaded {
    MixerLibrary library{};
    bool ready = false;
    std::string error;
};

Loaded Open() {
    Loaded loaded;
    // The handle is not closed here, since the pointers found through it are called long after
    // Open returns.
    void* handle = SharedLibrary::Open(kLibrary, "libsdl2-mixer-2.0-0", loaded.error);
    if (!handle) return loaded;
    MixerLibrary& m = loaded.library;
    std::string missing;
    const auto find = [&](const char* name, auto& out) {
        return SharedLibrary::Find(handle, name, out, missing);
    };
    // The chain stops at the first name not found and leaves the later pointers null, so Load
    // gives out the table only when ready is true.
    loaded.ready =
        find("Mix_OpenAudioDevice", m.openAudioDevice) && find("Mix_CloseAudio", m.closeAudio) &&
        find("Mix_AllocateChannels", m.allocateChannels) &&
        find("Mix_ReserveChannels", m.reserveChannels) && find("Mix_LoadWAV_RW", m.loadWavRw) &&
        find("Mix_FreeChunk", m.freeChunk) && find("Mix_PlayChannelTimed", m.playChannelTimed) &&
        find("Mix_FadeInChannelTimed", m.fadeInChannelTimed) &&
        find("Mix_FadeOutChannel", m.fadeOutChannel) && find("Mix_HaltChannel", m.haltChannel) &&
        find("Mix_Playing", m.playing) && find("Mix_GetChunk", m.getChunk) &&
        find("Mix_FadingChannel", m.fadingChannel) && find("Mix_Pause", m.pause) &&
        find("Mix_Resume", m.resume);
    if (!loaded.ready) loaded.error = std::string(kLibrary) + " has no " + missing;
    return loaded;
}

}  // namespace

const MixerLibrary* MixerLibrary::Load(std::string& error) {
    // Open runs once, at the first call. A failure is kept too, so later calls report the same
    // error without trying the library again.
    static const Loaded loaded = Open();
    if (!loaded.ready) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace audio
