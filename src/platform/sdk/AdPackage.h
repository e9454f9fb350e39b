#pragma once
// The ad mediation package: full-screen interstitials and rewarded videos. The game
// reaches it only through services::MobileAdsManager. The desktop draws its ads as
// overlays in the window (LocalAdPackage); tests script it (RecordingAdPackage).
//
// Everything runs on the main thread, the callbacks included.

#include <functional>

namespace sdk {

class AdPackage {
  public:
    virtual ~AdPackage() = default;

    // Starts loading ads; before it, none is available.
    virtual void Initialize() = 0;

    // An interstitial can be shown now.
    virtual bool IsInterstitialAvailable() const = 0;
    // `closed` is called once, when the player has dismissed the interstitial. With
    // none loaded, nothing is shown and `closed` is never called.
    virtual void ShowInterstitial(std::function<void()> closed) = 0;

    // A rewarded video can be shown now.
    virtual bool IsRewardedVideoAvailable() const = 0;
    // `finished` is called once, when the video ends: true when the player watched it
    // to the end and earned the reward. With none loaded, nothing is shown and
    // `finished` is never called.
    virtual void ShowRewardedVideo(std::function<void(bool completed)> finished) = 0;
};

}  // namespace sdk
