#include "platform/audio/sdl/SdlAudio.h"

#include <SDL.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/audio/sdl/AlsaMessages.h"
#include "platform/core/Log.h"
#include "platform/storage/Files.h"

namespace audio {
namespace {

constexpr int kChunkSamples = 512;  // about 23 ms from a tap to its sound at 22050 Hz
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;
constexpr int kChannels = 1;

int64_t FadeLength(double seconds) {
    return seconds > 0 ? std::llround(seconds * SdlAudio::kRate) : 0;
}

// The samples of a wave as SDL loaded it, in the device's format; empty, with `error`
// saying why, when they cannot be converted. The whole wave is converted at once (an
// SDL_AudioStream would keep the end of it back in its resampler).
Samples Converted(const SDL_AudioSpec& wave, const Uint8* data, Uint32 bytes, std::string& error) {
    SDL_AudioCVT cvt;
    const int needed = SDL_BuildAudioCVT(&cvt, wave.format, wave.channels, wave.freq, kFormat,
                                         kChannels, SdlAudio::kRate);
    if (needed < 0) {
        error = SDL_GetError();
        return {};
    }
    if (needed == 0) {
        Samples samples(bytes / sizeof(int16_t));
        SDL_memcpy(samples.data(), data, samples.size() * sizeof(int16_t));
        return samples;
    }
    cvt.len = static_cast<int>(bytes);
    std::vector<Uint8> buffer(static_cast<size_t>(cvt.len) * static_cast<size_t>(cvt.len_mult));
    SDL_memcpy(buffer.data(), data, bytes);
    cvt.buf = buffer.data();
    if (SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        return {};
    }
    Samples samples(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
    SDL_memcpy(samples.data(), buffer.data(), samples.size() * sizeof(int16_t));
    return samples;
}

}  // namespace

// The main thread's hold on the voices: SDL's audio thread mixes only while nobody holds it.
class SdlAudio::DeviceLock {
  public:
    explicit DeviceLock(uint32_t id) : id_(id) { SDL_LockAudioDevice(id_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(id_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

  private:
    uint32_t id_;
};

SdlAudio::SdlAudio(std::string soundsFolder) : folder_(std::move(soundsFolder)) {}

SdlAudio::~SdlAudio() {
    // Closing waits for the audio thread, so no voice plays a sound freed after this.
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Fill(void* self, uint8_t* stream, int bytes) {
    static_cast<SdlAudio*>(self)->mixer_.Mix(reinterpret_cast<int16_t*>(stream),
                                             static_cast<size_t>(bytes) / sizeof(int16_t));
}

bool SdlAudio::Open() {
    if (device_ != Device::NotOpened) return device_ == Device::Open;
    device_ = Device::Unavailable;
    AlsaMessages::IntoTheLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        core::Log::Infof("audio: no sound device ({}); the game plays silent", SDL_GetError());
        return false;
    }
    audioStarted_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = kFormat;
    wanted.channels = kChannels;
    wanted.samples = kChunkSamples;
    wanted.callback = &SdlAudio::Fill;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    // No format changes allowed: SDL converts for the hardware, and the sounds stay as small
    // in memory as in their files.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (id_ == 0) {
        core::Log::Infof("audio: no sound device ({}); the game plays silent", SDL_GetError());
        return false;
    }
    format_ = {got.freq, got.format, got.channels};
    device_ = Device::Open;
    const char* driver = SDL_GetCurrentAudioDriver();
    core::Log::Infof("audio: {} device open, {} Hz mono", driver ? driver : "unknown", kRate);
    SDL_PauseAudioDevice(id_, 0);  // a device opens paused
    return true;
}

const Samples* SdlAudio::Sound(const std::string& name) {
    if (auto it = sounds_.find(name); it != sounds_.end()) return &it->second;
    if (missing_.count(name)) return nullptr;
    const std::string path = folder_ + "/" + name + ".wav";
    auto silent = [&](const std::string& why) -> const Samples* {
        core::Log::Warningf("audio: {}; that sound stays silent", why);
        missing_.insert(name);
        return nullptr;
    };
    // Read as every file of the game is, within its bound: SDL would open a FIFO and wait
    // for a writer for good, and read a file of any size whole.
    std::string file;
    std::string error;
    if (!storage::Files::ReadText(path, file, error)) return silent(error);
    if (file.empty()) return silent("cannot load " + path + " (the file is empty)");
    SDL_AudioSpec wave{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    SDL_RWops* memory = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    if (!memory || !SDL_LoadWAV_RW(memory, 1, &wave, &data, &bytes))
        return silent("cannot load " + path + " (" + SDL_GetError() + ")");
    file = {};
    Samples samples = Converted(wave, data, bytes, error);
    SDL_FreeWAV(data);
    if (!error.empty()) return silent("cannot convert " + path + " (" + error + ")");
    // A wave header with no samples behind it loads, and would play nothing.
    if (samples.empty()) return silent(path + " holds no sound");
    return &sounds_.emplace(name, std::move(samples)).first->second;
}

void SdlAudio::StartEffect(const std::string& name, int repeats) {
    if (!Open()) return;
    if (const Samples* sound = Sound(name)) {
        DeviceLock lock(id_);
        mixer_.PlayEffect(*sound, repeats);
    }
}

void SdlAudio::EndEffect(const std::string& name) {
    if (device_ != Device::Open) return;
    auto it = sounds_.find(name);
    if (it == sounds_.end()) return;
    DeviceLock lock(id_);
    mixer_.StopEffect(it->second);
}

void SdlAudio::StartMusic(const std::string& name, double fadeSeconds) {
    if (!Open()) return;
    const Samples* sound = Sound(name);  // read before the lock: the audio thread mixes on
    DeviceLock lock(id_);
    FadeOutLoop(fadeSeconds);
    if (!sound) return;
    musicVoice_ = mixer_.LoopVoice();
    mixer_.PlayLoop(musicVoice_, *sound, FadeLength(fadeSeconds));
}

void SdlAudio::EndMusic(double fadeSeconds) {
    if (device_ != Device::Open) return;
    DeviceLock lock(id_);
    FadeOutLoop(fadeSeconds);
}

void SdlAudio::FadeOutLoop(double fadeSeconds) {
    const int64_t length = FadeLength(fadeSeconds);
    if (length == 0) {
        // At once is at once for the loops still on their way out too.
        for (int v = 0; v < Mixer::kMusicVoices; ++v) mixer_.FadeOut(v, 0);
        return;
    }
    if (musicVoice_ < 0 || !mixer_.Playing(musicVoice_)) return;
    // A loop on its way out already keeps its pace.
    if (mixer_.FadeOf(musicVoice_) == Mixer::Fade::Out) return;
    mixer_.FadeOut(musicVoice_, length);
}

void SdlAudio::PauseOutput() {
    if (device_ == Device::Open) SDL_PauseAudioDevice(id_, 1);
}

void SdlAudio::ResumeOutput() {
    if (device_ == Device::Open) SDL_PauseAudioDevice(id_, 0);
}

int SdlAudio::VoiceOf(const std::string& effect) const {
    if (device_ != Device::Open) return -1;
    auto it = sounds_.find(effect);
    if (it == sounds_.end()) return -1;
    DeviceLock lock(id_);
    for (int v = Mixer::kMusicVoices; v < Mixer::kVoices; ++v)
        if (mixer_.SoundOf(v) == &it->second) return v;
    return -1;
}

int SdlAudio::MusicVoice() const {
    if (device_ != Device::Open || musicVoice_ < 0) return -1;
    DeviceLock lock(id_);
    return mixer_.Playing(musicVoice_) && mixer_.FadeOf(musicVoice_) != Mixer::Fade::Out
               ? musicVoice_
               : -1;
}

bool SdlAudio::Playing(int voice) const {
    if (device_ != Device::Open) return false;
    DeviceLock lock(id_);
    return mixer_.Playing(voice);
}

Mixer::Fade SdlAudio::FadeOf(int voice) const {
    if (device_ != Device::Open) return Mixer::Fade::None;
    DeviceLock lock(id_);
    return mixer_.FadeOf(voice);
}

bool SdlAudio::OutputPaused() const {
    return device_ == Device::Open && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_PAUSED;
}

uint64_t SdlAudio::SamplesMixed() const {
    if (device_ != Device::Open) return 0;
    DeviceLock lock(id_);
    return mixer_.SamplesMixed();
}

const Samples* SdlAudio::Loaded(const std::string& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : &it->second;
}

}  // namespace audio
