#pragma once
// A backend for tests: every call that would make or change a sound, in order, and
// what would be heard now.

#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioService.h"

namespace audio {

class RecordingAudio final : public AudioService {
  public:
    enum class Call { Effect, StopEffect, Music, StopMusic, Pause, Resume };
    struct Event {
        Event(Call c, std::string n = {}, double f = 0, int r = 0)
            : call(c), name(std::move(n)), fade(f), repeats(r) {}
        Call call;
        std::string name;  // the effect or loop; empty for the others
        double fade;       // music calls
        int repeats;       // effects
        bool operator==(const Event&) const = default;
    };

    std::vector<Event> events;
    // The effects that reached the output, in order (a second record beside TakePlayed,
    // which the automation's dump empties).
    std::vector<std::string> effects;
    // The loop the output plays, paused or not; empty: none.
    std::string playing;
    bool outputPaused = false;

  protected:
    void StartEffect(const std::string& name, int repeats) override {
        events.push_back({Call::Effect, name, 0, repeats});
        effects.push_back(name);
    }
    void EndEffect(const std::string& name) override { events.push_back({Call::StopEffect, name}); }
    void StartMusic(const std::string& name, double fadeSeconds) override {
        events.push_back({Call::Music, name, fadeSeconds});
        playing = name;
    }
    void EndMusic(double fadeSeconds) override {
        events.push_back({Call::StopMusic, {}, fadeSeconds});
        playing.clear();
    }
    void PauseOutput() override {
        events.push_back({Call::Pause});
        outputPaused = true;
    }
    void ResumeOutput() override {
        events.push_back({Call::Resume});
        outputPaused = false;
    }
};

}  // namespace audio
