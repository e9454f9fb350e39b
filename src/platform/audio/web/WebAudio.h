#pragma once
// The page's sound through the browser's Web Audio (AudioLibrary.js). Browsers let a
// page make a sound only after the player has touched it, so the audio device (one
// AudioContext) starts at the first press on the page, never before; until then every
// effect is dropped (it belongs to a moment gone by) while the loop asked for is kept,
// and starts with the device. A browser without Web Audio leaves the game silent, said
// in one info line.
//
// Effects and loops are the WAV files "<name>.wav" in the sounds folder (a URL relative
// to the page), each fetched the first time it is asked for and decoded once. An effect
// whose sound is still on its way plays if it arrives promptly, and is dropped otherwise.
// The loops play on gain nodes of their own, so a new loop fades in while the old one
// fades out. Pausing suspends the whole context: loops go on from where they stopped.

#include <string>

#include "platform/audio/AudioService.h"

namespace audio {

class WebAudio final : public AudioService {
  public:
    enum class Device { WaitingForPress, Open, Unavailable };

    explicit WebAudio(const std::string& soundsUrl);
    ~WebAudio() override;

    Device DeviceState() const;

  protected:
    void StartEffect(const std::string& name, int repeats) override;
    void EndEffect(const std::string& name) override;
    void StartMusic(const std::string& name, double fadeSeconds) override;
    void EndMusic(double fadeSeconds) override;
    void PauseOutput() override;
    void ResumeOutput() override;

  private:
    bool available_ = false;
};

}  // namespace audio
