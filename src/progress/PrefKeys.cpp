/*
 * Builds, once, the table of preference keys with their types, defaults and integer ranges, and
 * searches it by key. Reading goes both ways: Read asks PlayerPrefs for the value, and
 * PlayerPrefs::GetInt comes back through Find for the range to clamp it to. So the code that
 * builds the table must not read a preference itself, or it would re-enter its own static
 * initialisation.
 */
#include "progress/PrefKeys.h"

#include "progress/PlayerPrefs.h"

namespace progress {

std::variant<int32_t, std::string> PrefKey::Read() const {
    if (type == PrefType::Int) return progress::PlayerPrefs::GetInt(key, intDefault);
    return progress::PlayerPrefs::GetString(key, stringDefault);
}

// Integer division picks the page and the remainder the slot, so perCellBallNo must not be 0. Item
// 13 at nine a page: 13 / 9 + 1 = 2 and 13 % 9 + 1 = 5, hence "p2item5unlocked".
std::string PrefKeys::UpgradeItemKey(int no, int perCellBallNo) {
    return "p" + std::to_string(no / perCellBallNo + 1) + "item" +
           std::to_string(no % perCellBallNo + 1) + "unlocked";
}

const std::vector<PrefKey>& PrefKeys::All() {
    static const std::vector<PrefKey> all = [] {
        auto integer = [](const char* key) { return PrefKey{key, PrefType::Int, 0, {}}; };
        // A count has a floor of 0 and an optional ceiling: with kMostKeys as `most`, a stored 7
        // reads as 3 and a stored -2 as 0.
        auto counted = [](const char* key, int32_t most = INT32_MAX) {
            return PrefKey{key, PrefType::Int, 0, {}, 0, most};
        };
        auto onByDefault = [](const char* key) {
            return PrefKey{key, PrefType::Int, kSwitchOn, {}};
        };
        auto text = [](const char* key, const char* def) {
            return PrefKey{key, PrefType::String, 0, def};
        };
        std::vector<PrefKey> keys = {
            counted(kGameOpenCounter),
            integer(kDomainId),
            counted(kNumberOfSessionPlayed),
            text(kFristTimePlayedDateStr, kTimeStampDefault),
            text(kSessionStartTimeStamp, kTimeStampDefault),
            integer(kTotalCoinsCount),
            integer(kTotalGameCount),
            integer(kAdsBlocked),
            integer(kRemindRating),
            integer(kIsAppRated),
            integer(kTutorial),
            counted(kPuzzleGameUnlockedKeysAmount, kMostKeys),
            integer(kBasePriceKey),
            integer(kSelectedBallNo),
        };
        // The temporary key string lives until the push_back ends, by when PrefKey has its own
        // copy.
        for (int no = 0; no < kUpgradeItemCount; ++no)
            keys.push_back(integer(UpgradeItemKey(no).c_str()));
        for (const char* key : {kSoundOn, kMusicOn, kVibrationOn, kShareUsageData})
            keys.push_back(onByDefault(key));
        keys.push_back(text(kPendingPurchaseBalance, ""));
        keys.push_back(integer(kMistakeRuleExplained));
        keys.push_back(text(kPendingPurchaseWallet, ""));
        return keys;
    }();
    return all;
}

// The pointer leads into the static table, which is not changed once built, so callers may keep
// it.
const PrefKey* PrefKeys::Find(std::string_view key) {
    for (const PrefKey& entry : All())
        if (entry.key == key) return &entry;
    return nullptr;
}

}  // namespace progress
