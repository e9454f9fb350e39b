#include "platform/audio/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <utility>

#include "platform/core/Log.h"

namespace audio {
namespace {

constexpr int kRate = 22050;
constexpr int kChunkSamples = 512;  // about 23 ms from a tap to its sound at 22050 Hz
constexpr int kChannels = 16;
// Channels 0 and 1 take turns with the music loops; effects use the rest.
constexpr int kMusicChannels = 2;

int Milliseconds(double seconds) {
    return seconds > 0 ? static_cast<int>(std::lround(seconds * 1000)) : 0;
}

}  // namespace

MixerAudio::MixerAudio(std::string soundsFolder) : folder_(std::move(soundsFolder)) {}

MixerAudio::~MixerAudio() {
    if (device_ == Device::Open) {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : sounds_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::Open() {
    if (device_ != Device::NotOpened) return device_ == Device::Open;
    device_ = Device::Unavailable;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        core::Log::Infof("audio: no sound device ({}); the game plays silent", SDL_GetError());
        return false;
    }
    audioStarted_ = true;
    // No format changes allowed: SDL converts for the hardware, and the sounds stay as small
    // in memory as in their files.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, kChunkSamples, nullptr, 0) != 0) {
        core::Log::Infof("audio: no sound device ({}); the game plays silent", Mix_GetError());
        return false;
    }
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kMusicChannels);
    device_ = Device::Open;
    const char* driver = SDL_GetCurrentAudioDriver();
    core::Log::Infof("audio: {} device open, {} Hz mono", driver ? driver : "unknown", kRate);
    return true;
}

Mix_Chunk* MixerAudio::Sound(const std::string& name) {
    if (auto it = sounds_.find(name); it != sounds_.end()) return it->second;
    if (missing_.count(name)) return nullptr;
    const std::string path = folder_ + "/" + name + ".wav";
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        core::Log::Warningf("audio: cannot load {} ({}); that sound stays silent", path,
                            Mix_GetError());
        missing_.insert(name);
        return nullptr;
    }
    sounds_.emplace(name, chunk);
    return chunk;
}

void MixerAudio::StartEffect(const std::string& name, int repeats) {
    if (!Open()) return;
    if (Mix_Chunk* chunk = Sound(name)) Mix_PlayChannel(-1, chunk, repeats);
}

int MixerAudio::ChannelOf(const std::string& effect) const {
    if (device_ != Device::Open) return -1;
    auto it = sounds_.find(effect);
    if (it == sounds_.end()) return -1;
    for (int ch = kMusicChannels; ch < kChannels; ++ch)
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second) return ch;
    return -1;
}

void MixerAudio::EndEffect(const std::string& name) {
    for (int ch = ChannelOf(name); ch >= 0; ch = ChannelOf(name)) Mix_HaltChannel(ch);
}

int MixerAudio::MusicChannel() const {
    if (device_ != Device::Open || musicChannel_ < 0) return -1;
    return Mix_Playing(musicChannel_) && Mix_FadingChannel(musicChannel_) != MIX_FADING_OUT
               ? musicChannel_
               : -1;
}

void MixerAudio::StartMusic(const std::string& name, double fadeSeconds) {
    if (!Open()) return;
    Mix_Chunk* chunk = Sound(name);
    EndMusic(fadeSeconds);
    if (!chunk) return;
    musicChannel_ = musicChannel_ == 0 ? 1 : 0;
    const int ms = Milliseconds(fadeSeconds);
    if (ms > 0)
        Mix_FadeInChannel(musicChannel_, chunk, -1, ms);
    else
        Mix_PlayChannel(musicChannel_, chunk, -1);
}

void MixerAudio::EndMusic(double fadeSeconds) {
    if (device_ != Device::Open || musicChannel_ < 0 || !Mix_Playing(musicChannel_)) return;
    const int ms = Milliseconds(fadeSeconds);
    if (ms > 0)
        Mix_FadeOutChannel(musicChannel_, ms);
    else
        Mix_HaltChannel(musicChannel_);
}

void MixerAudio::PauseOutput() {
    if (device_ == Device::Open) Mix_Pause(-1);
}

void MixerAudio::ResumeOutput() {
    if (device_ == Device::Open) Mix_Resume(-1);
}

}  // namespace audio
