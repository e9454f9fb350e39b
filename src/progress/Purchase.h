#pragma once
// A change of the player's progress that takes more than one write, made whole or not at
// all: coins for an unlock and its price, coins for a box and its key, an ingredient for
// its price, a reward paid in steps.
//
// The wallet ("levels.json") and the preference store are two files. A purchase that
// changes both is made in this order: the preferences it changes go into the store in one
// transaction together with our own record of the wallet's balance after it
// (PrefKeys::kPendingPurchaseBalance): from then on the purchase is made. Then the wallet is
// saved, and the record is cleared. A purchase that a kill, a full disk or a locked file
// left with its record still stored is finished by the next load of the wallet (SaveJson),
// before anything shows the balance. A purchase that only changes the wallet is one write
// of it.
//
// A write refused before the purchase is made stops it with nothing changed, on disk or in
// memory: the caller shows what is stored. The store's or the keeper's error line names
// the file and the cause. While the save file is kept as it was found (the keeper could
// not read it, or not move a broken one aside), no purchase is made at all. Main thread
// only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/PreferenceStore.h"

namespace progress {

class Purchase {
  public:
    // `what` names it in the log: "upgrade item 3", "ingredient \"fries\"".
    explicit Purchase(std::string what);

    // The wallet's balance after it (the balance as it is when none is given).
    Purchase& CoinsAfter(float balance);
    // An ingredient bought with it: recorded and the rotation extended as
    // SaveLevel::BuyShopItem does.
    Purchase& Ingredient(std::string name);
    // A preference stored with it.
    Purchase& Store(std::string key, int32_t value);

    // True when the purchase is made (the caller shows it); false when nothing changed.
    // Announced in one line before its first write, with everything it changes, and in one
    // line when it ends.
    bool Make();

  private:
    bool MakeInWalletOnly();
    bool MakeWithPreferences();

    std::string what_;
    std::optional<float> coinsAfter_;
    std::optional<std::string> ingredient_;
    std::vector<storage::PreferenceChange> stored_;
};

}  // namespace progress
