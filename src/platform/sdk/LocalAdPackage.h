#pragma once
// The desktop's ad package: no network and no ad server, but ads that behave like the
// real ones. After Initialize, an interstitial and a rewarded video are ready when the
// settings say so; showing one draws it over the game (AdOverlay) until it is closed,
// and while it is on the screen no other ad is ready.

#include "platform/engine/Object.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/AdPackage.h"

namespace engine {
class Node;
}

namespace sdk {

struct LocalAdOptions {
    bool interstitial = true;     // an interstitial is ready after Initialize
    bool rewarded = true;         // a rewarded video is ready after Initialize
    double adSeconds = 3;         // how long each ad runs
    bool closesByItself = false;  // headless: an ad closes once it has run
};

class LocalAdPackage : public AdPackage {
  public:
    explicit LocalAdPackage(LocalAdOptions options = {}) : options_(options) {}

    void Initialize() override;
    bool IsInterstitialAvailable() const override;
    void ShowInterstitial(std::function<void()> closed) override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo(std::function<void(bool completed)> finished) override;

    // The ad on the screen; nullptr when there is none.
    AdOverlay* Showing() const;

  private:
    LocalAdOptions options_;
    bool initialized_ = false;
    engine::Ref<AdOverlay> overlay_;
};

}  // namespace sdk
