#pragma once
// The one way the game shows advertising: interstitials between levels and rewarded
// videos that pay an extra reward. It wraps the ad package of the platform, keeps
// interstitials away while "AdsBlocked" is 1, lets an interstitial stand in for a
// missing rewarded video when the remote switch says so, and takes the reward notices
// of the secondary ad network's plug-in, which arrive as messages by method name.
//
// A scene-independent singleton of the first scene; it initialises the package one
// second after it is created.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace services {

class MobileAdsManager final : public engine::ComponentOf<MobileAdsManager> {
  public:
    using CompleteMethod = std::function<void(bool completed)>;

    static engine::Ref<MobileAdsManager> Instance;

    // The completion of the latest rewarded request; empty when none is pending.
    CompleteMethod OnRewardedVideoCompleted;
    // Between the secondary network's prepare notice and its give notice.
    bool ALTRewardPending = false;
    // While an interstitial is on the screen in place of a rewarded video.
    bool GiveRewardOnInterstitialAd = false;

    void InitializeAds();
    bool IsInterstitialAdAvialable();
    void ShowInterstitial();
    bool IsRewardedAdAvialable();
    // `completeMethod` hears once whether the player earned the reward; nothing is shown,
    // and it is never called, when neither a rewarded video nor a substitute is ready.
    void ShowRewardedVideo(CompleteMethod completeMethod);
    void ShowRewardedVideo();

    // The secondary network's plug-in.
    void ALTInterstitialAdClosed(const std::string& msg);
    void PrepareRewardForALTReawardedAd(const std::string& amountStr);
    void GiveRewardForALTReawardedAd(const std::string& advertiser);

    const engine::MethodTable* Methods() const override;

  protected:
    void Awake() override;

  private:
    void InterstitialAdClosed();
    void GiveRewardedReward(bool completed);
    void RewardedVideoCompletedDefault(bool completed);

    // Every rewarded request gets a number, so the package's completion of one request
    // can tell whether the pending callback is still that request's.
    uint64_t rewardedRequest_ = 0;
};

}  // namespace services
