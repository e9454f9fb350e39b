#pragma once
// The desktop's sound, mixed by the game itself on a device opened through SDL's own
// audio calls: libSDL2 is mapped already for the window, and a mixing library would
// bring a tree of decoders for formats the game never plays.
//
// The audio device opens at the first sound that reaches it, never when the backend is
// made: the game holds its sound paused until the first frame is on the screen, so
// start-up never waits for the device. Without a device (none, or none that opens) the
// game goes on silent, saying so in one info line.
//
// Effects and loops are the WAV files "<name>.wav" in the sounds folder, each read the
// first time it is asked for and kept. The device plays the files' own format (mono,
// 22050 Hz, 16-bit), so the loaded sounds take no more memory than the files; SDL
// converts to what the hardware wants as it plays. A file of another format is
// converted once, as it is loaded. The voices are summed by Mixer on SDL's audio thread.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/audio/AudioService.h"
#include "platform/audio/sdl/Mixer.h"

namespace audio {

class SdlAudio final : public AudioService {
  public:
    enum class Device { NotOpened, Open, Unavailable };
    // What the device plays, as SDL names it.
    struct Format {
        int frequency = 0;
        uint16_t format = 0;  // an SDL_AudioFormat
        int channels = 0;
    };

    static constexpr int kRate = 22050;

    explicit SdlAudio(std::string soundsFolder);
    ~SdlAudio() override;

    // Tests and benchmarks look in through these.
    Device DeviceState() const { return device_; }
    Format DeviceFormat() const { return format_; }
    // The voice the effect plays on now, -1 when it does not play.
    int VoiceOf(const std::string& effect) const;
    // The voice of the loop that plays (fading in or not), -1 when none.
    int MusicVoice() const;
    bool Playing(int voice) const;
    Mixer::Fade FadeOf(int voice) const;
    // The whole device is paused (the game held in the background, an ad on the screen).
    bool OutputPaused() const;
    // The samples the device has asked for and been given since it opened.
    uint64_t SamplesMixed() const;
    // The sound of that name as it was loaded, in the device's format; null when it was not.
    const Samples* Loaded(const std::string& name) const;

  protected:
    void StartEffect(const std::string& name, int repeats) override;
    void EndEffect(const std::string& name) override;
    void StartMusic(const std::string& name, double fadeSeconds) override;
    void EndMusic(double fadeSeconds) override;
    void PauseOutput() override;
    void ResumeOutput() override;

  private:
    class DeviceLock;

    // SDL's audio callback: `self` is the SdlAudio whose device asks for `bytes` more.
    static void Fill(void* self, uint8_t* stream, int bytes);

    bool Open();
    // The sound of that name, loaded on first use; null when its file gives nothing to hear.
    const Samples* Sound(const std::string& name);
    // With the device locked: the loop playing fades out over `fadeSeconds` (0: every
    // loop stops, those already fading out too).
    void FadeOutLoop(double fadeSeconds);

    std::string folder_;
    Device device_ = Device::NotOpened;
    uint32_t id_ = 0;            // the SDL_AudioDeviceID once open
    bool audioStarted_ = false;  // this backend started SDL's audio subsystem
    Format format_;
    std::map<std::string, Samples> sounds_;  // kept while the device is open: voices play them
    std::set<std::string> missing_;          // warned about once
    Mixer mixer_;                            // only with the device locked
    int musicVoice_ = -1;                    // a music voice once a loop was started
};

}  // namespace audio
