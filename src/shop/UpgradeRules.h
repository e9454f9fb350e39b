#pragma once
// The upgrade shop's rules apart from its buttons: what an unlock costs and how the price
// rises, what the player owns and may select, and what the roulette buys. The stored
// values come in and the answers go out; the shop reads and writes the preference store
// around them. An item's flag is read when a rule needs it, as a tap would read it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "progress/PrefKeys.h"

namespace shop {

class UpgradeRules {
  public:
    static constexpr int kItems = progress::PrefKeys::kUpgradeItemCount;
    static constexpr int32_t kFirstPrice = 10;
    static constexpr int32_t kPriceRise = 10;  // after every unlock

    // ---- the price
    // A stored price the shop never sets (none, 0, below zero) is set to the first again.
    static bool NeedsFirstPrice(int32_t stored) { return stored <= 0; }
    // The price after an unlock, held at the largest price: a rise past it would wrap to a
    // price below zero, which the next unlock would pay out instead of take.
    static int32_t RaisedPrice(int32_t price);
    // The wallet pays `price`: the balance truncated toward zero, kept in a double so that
    // a balance beyond the integers still compares instead of overflowing.
    static bool CanPay(float coins, int32_t price);

    // ---- what is owned, from the stored flag of an item (by item number, 0 .. kItems-1)
    using Flags = std::function<int32_t(int no)>;
    explicit UpgradeRules(Flags flagOf) : flagOf_(std::move(flagOf)) {}
    // The shop writes 1 and nothing else, so a value other than 0 and 1 only comes from
    // outside; read as "locked" by one step and "owned" by another it made the roulette
    // pick an item its purchase then refused, over and over. It counts as locked, as the
    // item's cover shows.
    static bool OwnedFlag(int32_t flag) { return flag == 1; }
    bool Owned(int no) const;
    // A selection the shop can show: item 0 (given free when it is shown) or an item owned.
    bool Selectable(int no) const;
    // Something of items first .. end-1 is still locked.
    bool AnyLocked(int first, int end) const;
    // The unlock button's green: the price can be paid and the page shown, items first ..
    // end-1, holds something to unlock. Only a hint: a tap decides for itself.
    bool UnlockLooksOpen(float coins, int32_t price, int first, int end) const;

    // ---- the roulette
    // Its candidates: the items of `order` not owned, in that order.
    std::vector<int> Locked(const std::vector<int>& order) const;
    // A tap on the unlock button starts the roulette: something is locked and paid for.
    static bool RouletteStarts(const std::vector<int>& candidates, float coins, int32_t price);
    // It flashes twice per candidate...
    static int Flashes(size_t candidates) { return 2 * static_cast<int>(candidates); }
    // ... and, whichever items flashed, buys the first candidate: the lowest-numbered item
    // locked.
    static int Pick(const std::vector<int>& candidates) { return candidates.front(); }

  private:
    Flags flagOf_;
};

}  // namespace shop
