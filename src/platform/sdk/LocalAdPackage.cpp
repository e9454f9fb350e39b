#include "platform/sdk/LocalAdPackage.h"

#include <memory>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace sdk {
namespace {
const char* YesNo(bool b) {
    return b ? "yes" : "no";
}

// As on a phone, the game stops while an ad covers it: the scene's time stands still
// and its sound is paused, while the ad's own countdown runs. The hold ends when the ad
// closes, or with the overlay if it goes without closing (the run ends).
std::shared_ptr<engine::GamePause> PauseWhileShown() {
    return std::make_shared<engine::GamePause>(engine::World().Pause());
}
}  // namespace

void LocalAdPackage::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    core::Log::Infof("AdPackage -> initialised: interstitial {}, rewarded video {}, {} s each",
                     YesNo(options_.interstitial), YesNo(options_.rewarded), options_.adSeconds);
}

AdOverlay* LocalAdPackage::Showing() const {
    AdOverlay* overlay = overlay_.Get();
    // An overlay that has closed no longer counts, even if its object can still be reached. A
    // callback run from Close therefore finds the way free and can show the next ad.
    return overlay && !overlay->Closed() ? overlay : nullptr;
}

bool LocalAdPackage::IsInterstitialAvailable() const {
    return initialized_ && options_.interstitial && !Showing();
}

bool LocalAdPackage::IsRewardedVideoAvailable() const {
    return initialized_ && options_.rewarded && !Showing();
}

void LocalAdPackage::ShowInterstitial(std::function<void()> closed) {
    if (!IsInterstitialAvailable()) {
        core::Log::Info("AdPackage -> no interstitial is ready; nothing shown");
        return;
    }
    core::Log::Info("AdPackage -> showing an interstitial");
    AdRun run{AdKind::Interstitial, options_.adSeconds, options_.closesByItself,
              [closed = std::move(closed), hold = PauseWhileShown()](bool) {
                  core::Log::Info("AdPackage -> interstitial closed");
                  hold->Release();
                  if (closed) closed();
              }};
    overlay_ = &AdOverlay::Open(engine::World(), std::move(run));
}

void LocalAdPackage::ShowRewardedVideo(std::function<void(bool completed)> finished) {
    if (!IsRewardedVideoAvailable()) {
        core::Log::Info("AdPackage -> no rewarded video is ready; nothing shown");
        return;
    }
    core::Log::Info("AdPackage -> showing a rewarded video");
    AdRun run{AdKind::Rewarded, options_.adSeconds, options_.closesByItself,
              [finished = std::move(finished), hold = PauseWhileShown()](bool ranToEnd) {
                  core::Log::Infof("AdPackage -> rewarded video closed, {}",
                                   ranToEnd ? "watched to the end" : "closed early");
                  hold->Release();
                  if (finished) finished(ranToEnd);
              }};
    overlay_ = &AdOverlay::Open(engine::World(), std::move(run));
}

}  // namespace sdk
