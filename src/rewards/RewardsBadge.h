#pragma once
// Whether the key reward panel has a box the player can open now: a key in the bank, or
// the two free keys its first opening grants.

namespace rewards {

class RewardsBadge {
  public:
    static bool Shows();
};

}  // namespace rewards
