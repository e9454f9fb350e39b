#pragma once
// No sound at all: headless runs and a build without SDL. The shared rules still run,
// so the switches, the pauses, the music that would play and the effects that would be
// heard are all known (the automation's dump reports them).

#include "platform/audio/AudioService.h"

namespace audio {

class SilentAudio final : public AudioService {
  protected:
    void StartEffect(const std::string&, int) override {}
    void EndEffect(const std::string&) override {}
    void StartMusic(const std::string&, double) override {}
    void EndMusic(double) override {}
    void PauseOutput() override {}
    void ResumeOutput() override {}
};

}  // namespace audio
