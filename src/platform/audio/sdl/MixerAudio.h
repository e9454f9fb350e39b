#pragma once
// The desktop's sound through SDL2_mixer. The audio device opens at the first sound
// that reaches it, never when the backend is made: the game holds its sound paused
// until the first frame is on the screen, so start-up never waits for the device.
// Without a device (none, or none that opens) the game goes on silent, saying so in
// one info line. SDL2_mixer itself is loaded then too (MixerLibrary), not at start-up.
//
// Effects and loops are the WAV files "<name>.wav" in the sounds folder, each read the
// first time it is asked for and kept. The device is opened at the files' own format
// (mono, 22050 Hz, 16-bit), so the loaded sounds take no more memory than the files;
// SDL converts to what the hardware wants as it plays. The loops play on two channels
// of their own, so a new loop fades in while the old one fades out.

#include <map>
#include <set>
#include <string>

#include "platform/audio/AudioService.h"

struct Mix_Chunk;

namespace audio {

struct MixerLibrary;

class MixerAudio final : public AudioService {
  public:
    enum class Device { NotOpened, Open, Unavailable };

    explicit MixerAudio(std::string soundsFolder);
    ~MixerAudio() override;

    Device DeviceState() const { return device_; }
    // The channel the effect plays on now, -1 when it does not play (tests).
    int ChannelOf(const std::string& effect) const;
    // The channel of the loop that plays (fading in), -1 when none.
    int MusicChannel() const;

  protected:
    void StartEffect(const std::string& name, int repeats) override;
    void EndEffect(const std::string& name) override;
    void StartMusic(const std::string& name, double fadeSeconds) override;
    void EndMusic(double fadeSeconds) override;
    void PauseOutput() override;
    void ResumeOutput() override;

  private:
    bool Open();
    // The sound of that name, loaded on first use; null when its file cannot be read.
    Mix_Chunk* Sound(const std::string& name);

    std::string folder_;
    const MixerLibrary* mix_ = nullptr;  // once the device is open
    Device device_ = Device::NotOpened;
    bool audioStarted_ = false;  // this backend started SDL's audio subsystem
    std::map<std::string, Mix_Chunk*> sounds_;
    std::set<std::string> missing_;  // warned about once
    int musicChannel_ = -1;          // 0 or 1 once a loop was started
};

}  // namespace audio
