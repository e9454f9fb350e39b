#pragma once
// An ad package for tests: the test says which ads are loaded, the package keeps the
// callback of the ad on screen, and the test ends the ad when it likes (the player
// closing it, or watching to the end). Like a real package it pauses the game (its
// scene's time and its sound) while its ad is on the screen.

#include <functional>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/sdk/AdPackage.h"

namespace sdk {

class RecordingAdPackage : public AdPackage {
  public:
    bool interstitialLoaded = true;
    bool rewardedLoaded = true;

    int initializeCalls = 0;
    int interstitialsShown = 0;
    int rewardedShown = 0;

    void Initialize() override { ++initializeCalls; }
    bool IsInterstitialAvailable() const override {
        return initializeCalls > 0 && interstitialLoaded && !Showing();
    }
    bool IsRewardedVideoAvailable() const override {
        return initializeCalls > 0 && rewardedLoaded && !Showing();
    }

    void ShowInterstitial(std::function<void()> closed) override {
        if (!IsInterstitialAvailable()) return;
        ++interstitialsShown;
        closed_ = std::move(closed);
        PauseGame();
    }
    void ShowRewardedVideo(std::function<void(bool)> finished) override {
        if (!IsRewardedVideoAvailable()) return;
        ++rewardedShown;
        finished_ = std::move(finished);
        PauseGame();
    }

    bool Showing() const { return static_cast<bool>(closed_) || static_cast<bool>(finished_); }
    bool ShowingInterstitial() const { return static_cast<bool>(closed_); }
    bool ShowingRewarded() const { return static_cast<bool>(finished_); }

    // The player dismisses the interstitial on screen.
    void CloseInterstitial() {
        auto closed = std::exchange(closed_, nullptr);
        paused_.Release();
        if (closed) closed();
    }
    // The rewarded video on screen ends: watched to the end, or closed early.
    void FinishRewarded(bool completed) {
        auto finished = std::exchange(finished_, nullptr);
        paused_.Release();
        if (finished) finished(completed);
    }

  private:
    void PauseGame() {
        if (engine::Engine::HasCurrent()) paused_ = engine::World().Pause();
    }

    std::function<void()> closed_;
    std::function<void(bool)> finished_;
    engine::GamePause paused_;
};

}  // namespace sdk
