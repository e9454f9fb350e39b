#pragma once
// SDL2_mixer, loaded when the audio device is first opened rather than with the window:
// the mixer brings its decoders (FluidSynth with GLib, libsndfile, FLAC, Opus, MP3,
// modules) with it, which the game never plays but would map and start before its
// first frame. Only the calls MixerAudio makes are looked up.

#include <SDL_mixer.h>

#include <string>

namespace audio {

struct MixerLibrary {
    int (*openAudioDevice)(int frequency, Uint16 format, int channels, int chunkSize,
                           const char* device, int allowedChanges);
    void (*closeAudio)();
    int (*allocateChannels)(int count);
    int (*reserveChannels)(int count);
    Mix_Chunk* (*loadWavRw)(SDL_RWops* source, int freeSource);
    void (*freeChunk)(Mix_Chunk* chunk);
    int (*playChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*fadeInChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ms, int ticks);
    int (*fadeOutChannel)(int channel, int ms);
    int (*haltChannel)(int channel);
    int (*playing)(int channel);
    Mix_Chunk* (*getChunk)(int channel);
    Mix_Fading (*fadingChannel)(int channel);
    void (*pause)(int channel);
    void (*resume)(int channel);

    // Loaded at the first call and kept; null and a message naming the library when it
    // cannot be. Main thread only, like the rest of the game's sound.
    static const MixerLibrary* Load(std::string& error);
};

}  // namespace audio
