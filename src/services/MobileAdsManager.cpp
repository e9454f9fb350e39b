#include "services/MobileAdsManager.h"

#include <memory>
#include <utility>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"
#include "platform/sdk/AdPackage.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "services/TagManager.h"

namespace services {

using core::Log;
using progress::PlayerPrefs;
using progress::PrefKeys;

engine::Ref<MobileAdsManager> MobileAdsManager::Instance;

namespace {

sdk::AdPackage* Package() {
    return engine::Services().ads;
}

bool AdsBlocked() {
    return PlayerPrefs::GetInt(PrefKeys::kAdsBlocked, 0) == 1;
}

}  // namespace

const engine::MethodTable* MobileAdsManager::Methods() const {
    // The timed start, the secondary network's plug-in, and the two requests that
    // need no caller of their own (automation and debug controls send them by name).
    static const auto table =
        engine::MethodTableOf<MobileAdsManager>()
            .Add("InitializeAds", &MobileAdsManager::InitializeAds)
            .Add("ALTInterstitialAdClosed", &MobileAdsManager::ALTInterstitialAdClosed)
            .Add("PrepareRewardForALTReawardedAd",
                 &MobileAdsManager::PrepareRewardForALTReawardedAd)
            .Add("GiveRewardForALTReawardedAd", &MobileAdsManager::GiveRewardForALTReawardedAd)
            .Add("ShowInterstitial", &MobileAdsManager::ShowInterstitial)
            .Add("ShowRewardedVideo",
                 static_cast<void (MobileAdsManager::*)()>(&MobileAdsManager::ShowRewardedVideo));
    return &table;
}

void MobileAdsManager::Awake() {
    if (engine::RegisterSingleton(Instance, *this)) Invoke("InitializeAds", 1.0f);
}

void MobileAdsManager::InitializeAds() {
    Log::Info("MobileAdsManager -> InitializeAds.");
    if (sdk::AdPackage* package = Package()) package->Initialize();
}

bool MobileAdsManager::IsInterstitialAdAvialable() {
    if (AdsBlocked()) return false;
    sdk::AdPackage* package = Package();
    return package && package->IsInterstitialAvailable();
}

void MobileAdsManager::ShowInterstitial() {
    Log::Info("MobileAdsManager -> ShowInterstitial.");
    if (AdsBlocked()) return;
    sdk::AdPackage* package = Package();
    if (!package) return;
    engine::Ref<MobileAdsManager> self(this);
    package->ShowInterstitial([self] {
        if (self) self->InterstitialAdClosed();
    });
}

void MobileAdsManager::InterstitialAdClosed() {
    Log::Info("MobileAdsManager -> InterstitialAdClosed.");
    if (GiveRewardOnInterstitialAd) {
        Log::Info("MobileAdsManager -> InterstitialAdClosed -> Giving Reward on Interstitial");
        GiveRewardedReward(true);
        GiveRewardOnInterstitialAd = false;
    }
}

void MobileAdsManager::GiveRewardedReward(bool completed) {
    // Taken out before the call, so a callback that asks for the next video keeps it.
    CompleteMethod pending = std::exchange(OnRewardedVideoCompleted, nullptr);
    if (pending)
        pending(completed);
    else
        RewardedVideoCompletedDefault(completed);
}

bool MobileAdsManager::IsRewardedAdAvialable() {
    sdk::AdPackage* package = Package();
    return package && package->IsRewardedVideoAvailable();
}

void MobileAdsManager::ShowRewardedVideo() {
    ShowRewardedVideo(nullptr);
}

void MobileAdsManager::ShowRewardedVideo(CompleteMethod completeMethod) {
    Log::Info("MobileAdsManager -> ShowRewardedVideo");
    engine::Ref<MobileAdsManager> self(this);
    if (!completeMethod)
        completeMethod = [self](bool completed) {
            if (self) self->RewardedVideoCompletedDefault(completed);
        };
    // One request pays at most once, whichever of the package, the substitute
    // interstitial and the secondary network's give notice reports it earned first. A
    // report that it was not earned pays nothing, so it leaves the request to the others.
    auto paid = std::make_shared<bool>(false);
    OnRewardedVideoCompleted = [completeMethod = std::move(completeMethod), paid](bool completed) {
        if (*paid) return;
        *paid = completed;
        completeMethod(completed);
    };
    const uint64_t request = ++rewardedRequest_;

    if (IsRewardedAdAvialable()) {
        Package()->ShowRewardedVideo(
            [self, request, pay = OnRewardedVideoCompleted](bool completed) {
                // Paid here, the request is no longer pending: a later give notice of the
                // secondary network finds nothing to pay twice.
                if (self && self->rewardedRequest_ == request)
                    self->OnRewardedVideoCompleted = nullptr;
                pay(completed);
            });
        return;
    }
    if (TagManager::GetRewardedInterstitialActiveStatus() && IsInterstitialAdAvialable()) {
        GiveRewardOnInterstitialAd = true;
        ShowInterstitial();
    }
}

void MobileAdsManager::RewardedVideoCompletedDefault(bool completed) {
    OnRewardedVideoCompleted = nullptr;
    Log::Info(std::string("MobileAdsManager: RewardedVideoShowComplete ") +
              core::TrueFalse(completed));
}

void MobileAdsManager::ALTInterstitialAdClosed(const std::string& msg) {
    Log::Info("MobileAdsManager -> ALTInterstitialAdClosed -> msg: " + msg);
    InterstitialAdClosed();
}

void MobileAdsManager::PrepareRewardForALTReawardedAd(const std::string& amountStr) {
    Log::Info("MobileAdsManager -> PrepareRewardForALTReawardedAd -> reward amount: " + amountStr);
    ALTRewardPending = true;
}

void MobileAdsManager::GiveRewardForALTReawardedAd(const std::string& advertiser) {
    Log::Info(std::string("MobileAdsManager -> GiveRewardForReawardedAd -> rewardPending: ") +
              core::TrueFalse(ALTRewardPending) + ", advertiser: " + advertiser);
    GiveRewardedReward(ALTRewardPending);
    ALTRewardPending = false;
}

}  // namespace services
