#include "shop/ShopManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/FloatText.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"
#include "progress/CoinLabels.h"
#include "progress/Purchase.h"
#include "progress/SaveLevel.h"
#include "services/Sounds.h"

namespace shop {

using engine::Node;
using progress::SaveLevel;

namespace {

bool Bought(const std::string& name) {
    const auto& bought = SaveLevel::Instance->itemPurchased;
    return std::find(bought.begin(), bought.end(), name) != bought.end();
}

void HideLocks(const ShopManager::Offer& offer) {
    offer.veil->SetActive(false);
    offer.lock->SetActive(false);
}

void ShowActive(const engine::Ref<Node>& node, bool active) {
    if (node) node->SetActive(active);
}

}  // namespace

void ShopManager::RemapReferences(const engine::Remapper& remap) {
    remap(coinLabels);
    for (Offer& offer : offers) {
        for (auto* node :
             {&offer.item, &offer.veil, &offer.lock, &offer.button, &offer.coin, &offer.owned})
            remap(*node);
        remap(offer.price);
    }
}

const ShopManager::Offer* ShopManager::OfferOf(const Node* button) const {
    for (const Offer& offer : offers)
        if (button && offer.button == button) return &offer;
    return nullptr;
}

void ShopManager::ShowCoins() const {
    if (auto* labels = coinLabels ? coinLabels->GetComponent<progress::CoinLabels>() : nullptr)
        labels->ShowCoinLevel0();
}

void ShopManager::Start() {
    HideLockIcons();
    ShowOffers();
}

void ShopManager::OnEnable() {
    // The first time, before Start has hidden the locks of what was bought, Start marks them.
    if (shown_) ShowOffers();
}

void ShopManager::Update() {
    const SaveLevel& wallet = *SaveLevel::Instance;
    if (shown_ && wallet.coinNumber == shownCoins_ &&
        wallet.itemPurchased.size() == shownPurchases_)
        return;
    ShowOffers();
}

void ShopManager::ShowOffers() {
    const SaveLevel& wallet = *SaveLevel::Instance;
    shownCoins_ = wallet.coinNumber;
    shownPurchases_ = wallet.itemPurchased.size();
    shown_ = true;
    for (const Offer& offer : offers) {
        if (!offer.button || !offer.veil) continue;
        // As a tap would decide: bought when its lock is off, affordable when the wallet
        // holds the price.
        const bool owned = !offer.veil->ActiveSelf();
        const std::optional<float> price =
            offer.price ? ParsePrice(offer.price->text) : std::nullopt;
        const bool affordable = price && *price <= wallet.coinNumber;
        if (auto* image = offer.button->GetComponent<engine::Image>())
            image->color = owned ? ownedTint : affordable ? canBuyTint : cannotBuyTint;
        ShowActive(offer.coin, !owned);
        if (offer.price) offer.price->node().SetActive(!owned);
        ShowActive(offer.owned, owned);
    }
}

void ShopManager::HideLockIcons() {
    for (const Offer& offer : offers)
        if (offer.item && Bought(offer.item->name)) HideLocks(offer);
}

std::optional<float> ShopManager::ParsePrice(std::string_view text) {
    // Fixed notation only: no exponent, no hexadecimal, no sign (a price below zero would
    // pay the player for the ingredient); a label that says "inf" or "nan" is no price
    // either.
    if (text.empty() || text.front() == '-') return std::nullopt;
    return core::FloatText::ParseFixedFloat(text);
}

void ShopManager::BuyItem() {
    const Offer* offer = OfferOf(engine::World().Events().CurrentSelected());
    if (!offer || !offer->item || !offer->price) return;
    Node& item = *offer->item;
    const std::string& label = offer->price->text;
    const std::optional<float> price = ParsePrice(label);
    if (!price) {
        // A broken content file: better no sale than a price made up from the text.
        core::Log::Error("ShopManager -> the price of \"" + item.name + "\" reads \"" + label +
                         "\", which is no price in coins; nothing is bought");
        return;
    }
    SaveLevel& wallet = *SaveLevel::Instance;
    if (*price > wallet.coinNumber) return;
    if (!offer->veil->ActiveSelf()) return;  // its lock is off: bought already

    // The ingredient and its price go to the save file in one write: a kill between two
    // writes would give the ingredient for nothing. A write refused leaves it unbought.
    const bool bought = progress::Purchase("ingredient \"" + item.name + "\"")
                            .Ingredient(item.name)
                            .CoinsAfter(wallet.coinNumber - *price)
                            .Make();
    if (!bought) {
        ShowCoins();
        return;
    }
    HideLocks(*offer);
    services::Sounds::Play(services::Sounds::kPurchase);
    ShowCoins();
}

}  // namespace shop
