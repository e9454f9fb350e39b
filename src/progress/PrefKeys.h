#pragma once
// Every key the game keeps in the preference store, in one place, spelled exactly as it
// is stored: the spellings are the stored format (a renamed key is a lost value), typos
// included ("fristTimePlayedDateStr"). Code names keys through these constants, never
// through literals of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace progress {

enum class PrefType { Int, String };

struct PrefKey {
    std::string key;
    PrefType type = PrefType::Int;
    int32_t intDefault = 0;
    std::string stringDefault;
    // What the game itself can store; a value outside reads as the nearer end of it.
    int32_t intMin = INT32_MIN, intMax = INT32_MAX;

    // The stored value through PlayerPrefs, or the default when the key is absent.
    std::variant<int32_t, std::string> Read() const;
};

struct PrefKeys {
    // Launch bookkeeping
    static constexpr const char* kGameOpenCounter = "gameOpenCounter";
    static constexpr const char* kDomainId = "DomainId";
    static constexpr const char* kNumberOfSessionPlayed = "numberOfSessionPlayed";
    static constexpr const char* kFristTimePlayedDateStr = "fristTimePlayedDateStr";
    static constexpr const char* kSessionStartTimeStamp = "sessionStartTimeStamp";
    // The default of both time stamps: "never".
    static constexpr const char* kTimeStampDefault = "0";

    // Figures that telemetry reports and ads consult
    static constexpr const char* kTotalCoinsCount = "TotalCoinsCount";
    static constexpr const char* kTotalGameCount = "TotalGameCount";
    static constexpr const char* kAdsBlocked = "AdsBlocked";

    // Rating prompt. "remindRating" is read with the prompt's own remindRating setting as
    // default; the registry lists 0, what any other reader gets.
    static constexpr const char* kRemindRating = "remindRating";
    static constexpr const char* kIsAppRated = "isAppRated";

    // The tutorial's key unless the scene gives its tutorial controller another one.
    static constexpr const char* kTutorial = "TUTORIAL";

    // Key bank of the reward panel: no more keys than the panel has places
    static constexpr const char* kPuzzleGameUnlockedKeysAmount = "puzzleGameUnlockedKeysAmount";
    static constexpr int32_t kMostKeys = 3;

    // Upgrade shop. "basepricekey" is read with the shop's basePrice while the shop sets
    // itself up; 0 everywhere else.
    static constexpr const char* kBasePriceKey = "basepricekey";
    static constexpr const char* kSelectedBallNo = "selectedBallNo";
    static constexpr int kPerCellBallNo = 9;     // items per shop page
    static constexpr int kUpgradeItemCount = 9;  // the shop has one page

    // The settings panel's switches: 1 on, 0 off; on until the player says otherwise.
    static constexpr const char* kSoundOn = "SoundOn";
    static constexpr const char* kMusicOn = "MusicOn";
    static constexpr const char* kVibrationOn = "VibrationOn";
    // Whether telemetry, analytics events and the attribution start happen at all.
    static constexpr const char* kShareUsageData = "ShareUsageData";
    static constexpr int32_t kSwitchOn = 1;

    // Our own: the wallet's balance after a purchase whose preferences are stored while
    // "levels.json" may not hold it yet (progress::Purchase). Absent when none is under
    // way; the next load of the wallet finishes one it finds.
    static constexpr const char* kPendingPurchaseBalance = "pendingPurchaseBalance";
    // 1 once the ticket has told the player what a mistake does (at their first one).
    static constexpr const char* kMistakeRuleExplained = "mistakeRuleExplained";
    // Stored with it: the fingerprint of "levels.json" as it stood before the purchase
    // (SaveJson::Fingerprint). A file that no longer matches it has been saved since, with
    // the purchase in it, so the record is old news and is not applied.
    static constexpr const char* kPendingPurchaseWallet = "pendingPurchaseWallet";

    // Kept by the ad package for itself; nothing in the game reads or writes them.
    static constexpr const char* kUserConsent = "UserConsent";
    static constexpr const char* kRemoveAds = "RemoveAds";

    // "p<page>item<slot>unlocked", both 1-based: item 0 -> "p1item1unlocked",
    // item 8 -> "p1item9unlocked", item 9 of a nine-per-page shop -> "p2item1unlocked".
    static std::string UpgradeItemKey(int no, int perCellBallNo = kPerCellBallNo);

    // Every key the game itself uses, with its type and default, upgrade item keys of
    // the shop's items included; the order is that of the list above.
    static const std::vector<PrefKey>& All();
    // nullptr for a key the game does not use.
    static const PrefKey* Find(std::string_view key);
};

}  // namespace progress
