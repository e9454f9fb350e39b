#include "platform/audio/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <utility>

#include "platform/audio/sdl/MixerLibrary.h"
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
        mix_->haltChannel(-1);
        for (auto& [name, chunk] : sounds_) mix_->freeChunk(chunk);
        mix_->closeAudio();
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
    std::string error;
    const MixerLibrary* mix = MixerLibrary::Load(error);
    if (!mix) {
        core::Log::Warningf("audio: {}; the game plays silent", error);
        return false;
    }
    // No format changes allowed: SDL converts for the hardware, and the sounds stay as small
    // in memory as in their files.
    if (mix->openAudioDevice(kRate, AUDIO_S16SYS, 1, kChunkSamples, nullptr, 0) != 0) {
        core::Log::Infof("audio: no sound device ({}); the game plays silent", Mix_GetError());
        return false;
    }
    mix_ = mix;
    mix_->allocateChannels(kChannels);
    mix_->reserveChannels(kMusicChannels);
    device_ = Device::Open;
    const char* driver = SDL_GetCurrentAudioDriver();
    core::Log::Infof("audio: {} device open, {} Hz mono", driver ? driver : "unknown", kRate);
    return true;
}

Mix_Chunk* MixerAudio::Sound(const std::string& name) {
    if (auto it = sounds_.find(name); it != sounds_.end()) return it->second;
    if (missing_.count(name)) return nullptr;
    const std::string path = folder_ + "/" + name + ".wav";
    Mix_Chunk* chunk = mix_->loadWavRw(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!chunk) {
        core::Log::Warningf("audio: cannot load {} ({}); that sound stays silent", path,
                            Mix_GetError());
        missing_.insert(name);
        return nullptr;
    }
    if (chunk->alen == 0) {
        // A wave header with no samples behind it loads, and plays nothing.
        core::Log::Warningf("audio: {} holds no sound; that sound stays silent", path);
        mix_->freeChunk(chunk);
        missing_.insert(name);
        return nullptr;
    }
    sounds_.emplace(name, chunk);
    return chunk;
}

void MixerAudio::StartEffect(const std::string& name, int repeats) {
    if (!Open()) return;
    if (Mix_Chunk* chunk = Sound(name)) mix_->playChannelTimed(-1, chunk, repeats, -1);
}

int MixerAudio::ChannelOf(const std::string& effect) const {
    if (device_ != Device::Open) return -1;
    auto it = sounds_.find(effect);
    if (it == sounds_.end()) return -1;
    for (int ch = kMusicChannels; ch < kChannels; ++ch)
        if (mix_->playing(ch) && mix_->getChunk(ch) == it->second) return ch;
    return -1;
}

void MixerAudio::EndEffect(const std::string& name) {
    for (int ch = ChannelOf(name); ch >= 0; ch = ChannelOf(name)) mix_->haltChannel(ch);
}

int MixerAudio::MusicChannel() const {
    if (device_ != Device::Open || musicChannel_ < 0) return -1;
    return mix_->playing(musicChannel_) && mix_->fadingChannel(musicChannel_) != MIX_FADING_OUT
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
        mix_->fadeInChannelTimed(musicChannel_, chunk, -1, ms, -1);
    else
        mix_->playChannelTimed(musicChannel_, chunk, -1, -1);
}

void MixerAudio::EndMusic(double fadeSeconds) {
    if (device_ != Device::Open || musicChannel_ < 0 || !mix_->playing(musicChannel_)) return;
    const int ms = Milliseconds(fadeSeconds);
    if (ms <= 0) {
        mix_->haltChannel(musicChannel_);
        return;
    }
    if (mix_->fadingChannel(musicChannel_) == MIX_FADING_OUT) return;  // on its way out already
    // SDL_mixer fades out only a channel that has some volume: a loop that began fading
    // in a moment ago and is not heard yet would ignore the fade-out and rise to full
    // volume, playing on beside the next loop or with the music switched off. Unheard,
    // it can stop at once.
    if (mix_->fadeOutChannel(musicChannel_, ms) == 0) mix_->haltChannel(musicChannel_);
}

void MixerAudio::PauseOutput() {
    if (device_ == Device::Open) mix_->pause(-1);
}

void MixerAudio::ResumeOutput() {
    if (device_ == Device::Open) mix_->resume(-1);
}

}  // namespace audio
