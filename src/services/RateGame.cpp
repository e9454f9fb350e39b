/*
 * Decides after a won level whether to ask for a rating, and runs the window that asks.
 * RateGameIfEligible leads through Rate, which compares this launch's number with the stored
 * threshold and rated flag, to RateAndroid, which resets and shows the window. A tap on a star
 * reaches RateApplication; accepting, Later and Never each update the stored values and end in
 * CloseWindow, which writes the rated flag last.
 */
#include "services/RateGame.h"

#include "platform/core/Log.h"
#include "platform/device/DeviceActions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"
#include "platform/net/PercentEncoding.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"

namespace services {

using core::Log;
using progress::PlayerPrefs;
using progress::PrefKeys;

engine::Ref<RateGame> RateGame::Instance;

namespace {
const char* kStorePage = "market://details?id=";
}  // namespace

void RateGame::RemapReferences(const engine::Remapper& remap) {
    remap(starButton);
    remap(ratePanel);
    remap(acceptButton);
    remap(thanksPanel);
}

void RateGame::Awake() {
    engine::RegisterSingleton(Instance, *this);
}

void RateGame::Start() {
    // Read once, so the launch counter must have been raised in the store before this runs.
    GameOpenCounter = PlayerPrefs::GetInt(PrefKeys::kGameOpenCounter, 0);
}

bool RateGame::RateGameIfEligible() {
    const bool eligible = Rate();
    Log::Info(std::string("RateGame: RateGameIfEligible. eligible: ") + core::TrueFalse(eligible));
    return eligible;
}

bool RateGame::Rate() {
    const int remind = PlayerPrefs::GetInt(PrefKeys::kRemindRating, remindRating);
    const bool rated = PlayerPrefs::GetInt(PrefKeys::kIsAppRated, 0) == 1;
    Log::Info("RateGame: Game open: " + std::to_string(GameOpenCounter) + ", remind rating: " +
              std::to_string(remind) + ", is app rated: " + core::TrueFalse(rated));
    // With a step of 1, opening on launch 2 raises the threshold from 1 to 2 and Later raises it
    // to 3; launch 4 still qualifies, since 3 <= 4.
    const bool eligible =
        remind <= GameOpenCounter && (GameOpenCounter == 2 || GameOpenCounter == 4) && !rated;
    if (!eligible) return false;
    RateAndroid();
    return true;
}

void RateGame::RateAndroid() {
    Log::Info("RateGame: RateAndroid");
    ratedApp = 0;
    RateApplication(0);
    // The window is this node, which closing hid: without showing it again, a second
    // opening in the same launch (a reminder step of 0) would raise the threshold
    // behind a window nobody sees.
    node().SetActive(true);
    ratePanel->SetActive(true);
    acceptButton->interactable = false;
    thanksPanel->SetActive(false);
    // Raised on opening, so a window left without any answer moves the threshold as well.
    PlayerPrefs::SetInt(PrefKeys::kRemindRating,
                        PlayerPrefs::GetInt(PrefKeys::kRemindRating, remindRating) + remindRating);
}

// Expects a rate from 0 to the number of stars. With 3 of 5, the children of stars 0 to 2 are
// shown and those of 3 and 4 hidden. A rate of 0 clears the row but leaves the accept button as it
// was, which is why RateAndroid disables it separately.
void RateGame::RateApplication(int rate) {
    ratedApp = rate;
    if (rate >= 1) {
        acceptButton->interactable = true;
        for (int i = 0; i < rate; ++i) {
            engine::Node& star = starButton[static_cast<size_t>(i)]->node();
            for (int c = 0; c < star.ChildCount(); ++c) star.Child(c)->SetActive(true);
        }
    }
    for (size_t i = static_cast<size_t>(rate); i < starButton.size(); ++i) {
        engine::Node& star = starButton[i]->node();
        for (int c = 0; c < star.ChildCount(); ++c) star.Child(c)->SetActive(false);
    }
}

void RateGame::AcceptRating() {
    ratePanel->SetActive(false);
    const std::string url = kStorePage + net::PercentEncoding::Encode(
                                             engine::World().Device().Application().identifier);
    // Three stars or fewer skip the store, yet still count as rated below.
    if (ratedApp >= 4) engine::Services().device->OpenURL(url);
    Log::Info("RateGame: App url: " + url);
    DontAskAgain();
    CloseWindow(true);
}

// A threshold of 0 holds back no launch, so the rated flag alone stops the asking. CloseWindow
// writes that flag again and must therefore be given true after this call.
void RateGame::DontAskAgain() {
    PlayerPrefs::SetInt(PrefKeys::kIsAppRated, 1);
    PlayerPrefs::SetInt(PrefKeys::kRemindRating, 0);
}

void RateGame::CloseWindow(bool isRated) {
    PlayerPrefs::SetInt(PrefKeys::kIsAppRated, isRated ? 1 : 0);
    node().SetActive(false);
}

bool RateGame::WindowOpen() const {
    // Closing hides the node but can leave a panel's own switch on, as Later does, so the panels
    // alone would report a closed window as open.
    if (!node().ActiveInHierarchy()) return false;
    return (ratePanel && ratePanel->ActiveSelf()) || (thanksPanel && thanksPanel->ActiveSelf());
}

void RateGame::RateLater() {
    PlayerPrefs::SetInt(PrefKeys::kRemindRating,
                        PlayerPrefs::GetInt(PrefKeys::kRemindRating, remindRating) + remindRating);
    CloseWindow(false);
}

void RateGame::RateNever() {
    DontAskAgain();
    CloseWindow(true);
}

void RateGame::RateIOS() {
    Log::Info("RateGame: RateIOS");
}

void RateGame::ShowThanksPanel() {
    thanksPanel->SetActive(true);
}

}  // namespace services
