/*
 * Answers the shop's questions about price, ownership and the roulette from values the caller
 * supplies. Selection, the button's hint and the candidate list rest on Owned, and both spending
 * checks on CanPay.
 */
#include "shop/UpgradeRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shop {

int32_t UpgradeRules::RaisedPrice(int32_t price) {
    // Added in 64 bits: 2147483640 becomes 2147483650, which is then cut to 2147483647.
    const int64_t raised = static_cast<int64_t>(price) + kPriceRise;
    return static_cast<int32_t>(std::min<int64_t>(raised, std::numeric_limits<int32_t>::max()));
}

bool UpgradeRules::CanPay(float coins, int32_t price) {
    // 9.99 coins count as 9, short of a price of 10.
    return std::trunc(static_cast<double>(coins)) >= price;
}

bool UpgradeRules::Owned(int no) const {
    return no >= 0 && no < kItems && OwnedFlag(flagOf_(no));
}

bool UpgradeRules::Selectable(int no) const {
    return no == 0 || Owned(no);
}

bool UpgradeRules::AnyLocked(int first, int end) const {
    // Both bounds are clamped because Owned is false outside the item range, so -1 would pass for
    // a locked item.
    for (int no = std::max(first, 0); no < end && no < kItems; ++no)
        if (!Owned(no)) return true;
    return false;
}

bool UpgradeRules::UnlockLooksOpen(float coins, int32_t price, int first, int end) const {
    return CanPay(coins, price) && AnyLocked(first, end);
}

std::vector<int> UpgradeRules::Locked(const std::vector<int>& order) const {
    std::vector<int> locked;
    for (int no : order)
        if (!Owned(no)) locked.push_back(no);
    return locked;
}

bool UpgradeRules::RouletteStarts(const std::vector<int>& candidates, float coins, int32_t price) {
    return !candidates.empty() && CanPay(coins, price);
}

}  // namespace shop
