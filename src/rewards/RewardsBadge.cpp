#include "rewards/RewardsBadge.h"

#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"

namespace rewards {

bool RewardsBadge::Shows() {
    // Read straight from the store: the key bank's own getter logs every read.
    const char* key = progress::PrefKeys::kPuzzleGameUnlockedKeysAmount;
    return !progress::PlayerPrefs::HasKey(key) || progress::PlayerPrefs::GetInt(key) > 0;
}

}  // namespace rewards
