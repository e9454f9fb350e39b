/*
 * Answers four settings from the analytics package when it can be asked, and from the defaults set
 * here when it cannot. Each public getter pairs one key with its default; the integer ones share
 * IntegerValue, which also checks the text it receives, while the boolean one asks the package
 * directly. No answer is kept, so a getter called before and after start-up can return different
 * values.
 */
#include "services/TagManager.h"

#include <algorithm>
#include <charconv>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/CloudcoreSdk.h"
#include "services/CloudcoreManager.h"

namespace services {

std::string TagManager::KEY_REWARDED_INTERSTITIAL_ACTIVE = "rewardedInterstitialActive";
int TagManager::VALUE_REWARDED_INTERSTITIAL_ACTIVE = 0;
std::string TagManager::KEY_GAMEPLAY_TIME = "GameplayTime";
int TagManager::VALUE_GAMEPLAY_TIME = 40;
std::string TagManager::KEY_INITIAL_COIN_AMOUNT = "InitialCoinAmount";
int TagManager::VALUE_INITIAL_COIN_AMOUNT = 5000;
std::string TagManager::KEY_REWARD_MULTIPLIER = "RewardMultiplier";
int TagManager::VALUE_REWARD_MULTIPLIER = 2;

namespace {

// The package of this run; the bootstrap cannot have initialised without one, but a
// test may take it away.
sdk::CloudcoreSdk* Package() {
    return engine::Engine::HasCurrent() ? engine::Services().cloudcore : nullptr;
}

}  // namespace

bool TagManager::IsNull() {
    return !CloudcoreManager::Instance;
}

bool TagManager::IsInitiated() {
    return CloudcoreManager::Instance->cloudcoreInitialized;
}

// The order of the tests matters: IsInitiated dereferences the manager's Instance, so IsNull must
// have ruled out a null one first.
bool TagManager::Unsafe() {
    return IsNull() || !IsInitiated() || !Package();
}

bool TagManager::GetRewardedInterstitialActiveStatus() {
    if (Unsafe()) return VALUE_REWARDED_INTERSTITIAL_ACTIVE == 1;
    return Package()->GetValue(KEY_REWARDED_INTERSTITIAL_ACTIVE).BooleanValue();
}

int TagManager::GetGameplayTime() {
    return IntegerValue(KEY_GAMEPLAY_TIME, VALUE_GAMEPLAY_TIME);
}

int TagManager::GetInitialCoinAmount() {
    return IntegerValue(KEY_INITIAL_COIN_AMOUNT, VALUE_INITIAL_COIN_AMOUNT);
}

int TagManager::GetRewardMultiplier() {
    return IntegerValue(KEY_REWARD_MULTIPLIER, VALUE_REWARD_MULTIPLIER);
}

int TagManager::IntegerValue(const std::string& key, int fallback) {
    if (Unsafe()) return fallback;
    const std::string text = Package()->GetValue(key).StringValue();
    // A sign, then digits, nothing else: "12.5", "12 ", "0x10" or "" are no whole numbers.
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // Steps over one sign at most: "-12" leaves "12" to check, while "+-5" leaves "-5", which
    // fails the digit test.
    const char* digits = begin != end && (*begin == '+' || *begin == '-') ? begin + 1 : begin;
    const bool allDigits =
        digits != end && std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; });
    // from_chars takes a minus but no plus.
    const char* from = begin != end && *begin == '+' ? digits : begin;
    int value = 0;
    // "+40" is read from the 4 and gives 40. "3000000000" is all digits but overflows a 32-bit
    // int, so it is the error code that sends it to the fallback.
    const auto [stop, error] = std::from_chars(from, end, value);
    if (!allDigits || error != std::errc() || stop != end) {
        core::Log::Warningf(
            "TagManager -> remote value \"{}\" of {} is not a whole number; using {}", text, key,
            fallback);
        return fallback;
    }
    return value;
}

}  // namespace services
