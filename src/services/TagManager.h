#pragma once
// The game's remote settings: four values the analytics package's remote configuration
// can change without a release, each with its key and built-in default. Used through
// its class-wide members only. Every getter answers the built-in default until the
// services bootstrap (CloudcoreManager) has brought the package up; from then on the
// package answers: the registered defaults first, the server's values once activated.

#include <string>

namespace services {

class TagManager {
  public:
    TagManager() = delete;

    // Set once, when the class is first used; nothing changes them afterwards.
    static std::string KEY_REWARDED_INTERSTITIAL_ACTIVE;
    static int VALUE_REWARDED_INTERSTITIAL_ACTIVE;  // 0 off, 1 on
    static std::string KEY_GAMEPLAY_TIME;
    static int VALUE_GAMEPLAY_TIME;
    static std::string KEY_INITIAL_COIN_AMOUNT;
    static int VALUE_INITIAL_COIN_AMOUNT;
    static std::string KEY_REWARD_MULTIPLIER;
    static int VALUE_REWARD_MULTIPLIER;

    // May an interstitial stand in for a rewarded video that is not available?
    static bool GetRewardedInterstitialActiveStatus();
    static int GetGameplayTime();
    static int GetInitialCoinAmount();
    static int GetRewardMultiplier();

  private:
    static bool IsNull();
    static bool IsInitiated();
    static bool Unsafe();
    // The package's value for `key` as a decimal whole number; a text that is none (or
    // does not fit an int) answers `fallback` and says so in a warning.
    static int IntegerValue(const std::string& key, int fallback);
};

}  // namespace services
