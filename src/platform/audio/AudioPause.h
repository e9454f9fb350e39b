#pragma once
// Holds the game's sound paused while it lives: what an ad package does while its ad
// is on the screen, as a phone pauses the game behind another app. Movable, so it can
// ride along in a callback; a moved-from hold holds nothing.

#include <utility>

#include "platform/audio/AudioService.h"

namespace audio {

class AudioPause {
  public:
    AudioPause() = default;
    // `service` may be null (a run without sound): the hold then holds nothing.
    explicit AudioPause(AudioService* service) : service_(service) {
        if (service_) service_->Pause();
    }
    AudioPause(AudioPause&& other) noexcept : service_(std::exchange(other.service_, nullptr)) {}
    AudioPause& operator=(AudioPause&& other) noexcept {
        if (this != &other) {
            Release();
            service_ = std::exchange(other.service_, nullptr);
        }
        return *this;
    }
    AudioPause(const AudioPause&) = delete;
    AudioPause& operator=(const AudioPause&) = delete;
    ~AudioPause() { Release(); }

    void Release() {
        if (AudioService* s = std::exchange(service_, nullptr)) s->Resume();
    }
    bool Holding() const { return service_ != nullptr; }

  private:
    AudioService* service_ = nullptr;
};

}  // namespace audio
