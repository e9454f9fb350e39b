/*
 * Gathers the parts of a purchase through chained setters, then Make checks that it can be saved,
 * logs it and carries it out. Without preferences it is a single wallet save, undone in memory
 * when refused. With them, the preferences and a pending record are committed first, and the
 * wallet in memory changes only after that commit. The setters write nothing, so a Purchase that
 * never reaches Make has no effect.
 */
#include "progress/Purchase.h"

#include "platform/core/Log.h"
#include "progress/CoinText.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"

namespace progress {
namespace {

// Reads the value unchecked: entries come from Store alone, which always gives one, so a key
// removal must not be passed here.
std::string Shown(const storage::PreferenceChange& change) {
    const auto& value = *change.value;
    if (const auto* number = std::get_if<int32_t>(&value))
        return "\"" + change.key + "\" = " + std::to_string(*number);
    return "\"" + change.key + "\" = \"" + std::get<std::string>(value) + "\"";
}

// What the wallet holds in memory, to be put back when its write is refused.
struct WalletCopy {
    explicit WalletCopy(const SaveLevel& wallet)
        : coins(wallet.coinNumber),
          items(wallet.itemPurchased),
          levels(wallet.levelsToLoad),
          position(wallet.nextLevelIndex) {}
    void PutBack(SaveLevel& wallet) const {
        wallet.coinNumber = coins;
        wallet.itemPurchased = items;
        wallet.levelsToLoad = levels;
        wallet.nextLevelIndex = position;
    }
    float coins;
    std::vector<std::string> items;
    std::vector<int32_t> levels;
    int32_t position;
};

}  // namespace

Purchase::Purchase(std::string what) : what_(std::move(what)) {}

// Takes the resulting balance, not the price: with 500 coins and a price of 200, pass 300. A
// second call replaces the first.
Purchase& Purchase::CoinsAfter(float balance) {
    coinsAfter_ = balance;
    return *this;
}

Purchase& Purchase::Ingredient(std::string name) {
    ingredient_ = std::move(name);
    return *this;
}

// Appends, so a key given twice is listed twice, in call order.
Purchase& Purchase::Store(std::string key, int32_t value) {
    stored_.push_back({std::move(key), value});
    return *this;
}

bool Purchase::Make() {
    if (!SaveLevel::Instance || !SaveJson::Instance) {
        core::Log::Errorf("Purchase -> {}: there is no wallet to make it in; nothing changed",
                          what_);
        return false;
    }
    const SaveLevel& wallet = *SaveLevel::Instance;
    // Without CoinsAfter both sides show the same balance. FloatText keeps the figure exact: 2500
    // is logged as "2500", where CoinText would give "2.5K".
    std::string line = "Purchase -> " + what_ + ": " + FloatText(wallet.coinNumber) + " -> " +
                       FloatText(coinsAfter_.value_or(wallet.coinNumber)) + " coins";
    if (ingredient_) line += ", ingredient \"" + *ingredient_ + "\"";
    for (const storage::PreferenceChange& change : stored_) line += ", " + Shown(change);
    core::Log::Info(line);
    // The coins in play are not the stored ones then: a record of the balance after the
    // purchase would put them over the player's real wallet at the next start that can
    // read it, and an unlock stored alone would be free.
    if (SaveJson::Instance->FileKeptAsFound()) {
        core::Log::Errorf(
            "Purchase -> {}: not made, nothing changed: {} is kept as it was found, so no "
            "purchase can be saved in it",
            what_, SaveJson::Instance->filePathLevels);
        return false;
    }
    return stored_.empty() ? MakeInWalletOnly() : MakeWithPreferences();
}

bool Purchase::MakeInWalletOnly() {
    SaveLevel& wallet = *SaveLevel::Instance;
    // The copy has to be taken before AddPurchase, which can change the items and the level
    // rotation as well as what the coins line sets.
    const WalletCopy before(wallet);
    if (ingredient_) wallet.AddPurchase(*ingredient_);
    if (coinsAfter_) wallet.coinNumber = *coinsAfter_;
    if (!SaveJson::Instance->SaveLevels()) {
        before.PutBack(wallet);
        core::Log::Infof("Purchase -> {}: not made, nothing changed", what_);
        return false;
    }
    SaveJson::Instance->LoadLevels();
    core::Log::Infof("Purchase -> {}: stored", what_);
    return true;
}

bool Purchase::MakeWithPreferences() {
    SaveLevel& wallet = *SaveLevel::Instance;
    // Works on a copy, so the two record entries added below do not stay in stored_.
    std::vector<storage::PreferenceChange> changes = stored_;
    changes.push_back(
        {PrefKeys::kPendingPurchaseBalance, FloatText(coinsAfter_.value_or(wallet.coinNumber))});
    // The fingerprint must be taken before SaveLevels rewrites the file: a load tells by it
    // whether the record is still due, and one of the new file would match a wallet already saved.
    changes.push_back({PrefKeys::kPendingPurchaseWallet, SaveJson::Instance->FileFingerprint()});
    // Nothing in memory has changed yet, so a refused commit needs no WalletCopy to put back.
    if (!PlayerPrefs::Commit(changes)) {
        core::Log::Infof("Purchase -> {}: not made, nothing changed", what_);
        return false;
    }
    SaveJson::Instance->PurchaseRecorded();
    // From here the purchase counts as made, so a failed save below leaves the new balance in
    // memory and still returns true.
    if (ingredient_) wallet.AddPurchase(*ingredient_);
    if (coinsAfter_) wallet.coinNumber = *coinsAfter_;
    if (!SaveJson::Instance->SaveLevels()) {
        // Made all the same: the record holds the balance, and the next load writes it.
        core::Log::Infof("Purchase -> {}: made; {} takes its balance at the next load", what_,
                         SaveJson::Instance->filePathLevels);
        return true;
    }
    SaveJson::Instance->LoadLevels();
    core::Log::Infof("Purchase -> {}: stored", what_);
    return true;
}

}  // namespace progress
