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

void HideLocks(Node& item) {
    item.Child(1)->SetActive(false);
    item.Child(2)->SetActive(false);
}

}  // namespace

void ShopManager::RemapReferences(const engine::Remapper& remap) {
    remap(coinLabels);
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
    Node& items = *node().Child(0);
    for (int i = 0; i < items.ChildCount(); ++i) {
        Node& item = *items.Child(i);
        Node* button = nullptr;
        for (int c = 0; c < item.ChildCount() && !button; ++c)
            if (item.Child(c)->GetComponent<engine::Button>()) button = item.Child(c);
        if (!button || button->ChildCount() < 2) continue;
        // As a tap would decide: bought when its lock is off, affordable when the wallet
        // holds the price.
        const bool owned = !item.Child(1)->ActiveSelf();
        const engine::Text* label = button->Child(1)->GetComponent<engine::Text>();
        const std::optional<float> price = label ? ParsePrice(label->text) : std::nullopt;
        const bool affordable = price && *price <= wallet.coinNumber;
        if (auto* image = button->GetComponent<engine::Image>())
            image->color = owned ? ownedTint : affordable ? canBuyTint : cannotBuyTint;
        for (int c = 0; c < button->ChildCount(); ++c) {
            Node& part = *button->Child(c);
            part.SetActive(part.name == ownedMark ? owned : !owned);
        }
    }
}

void ShopManager::HideLockIcons() {
    Node& items = *node().Child(0);
    for (int i = 0; i < items.ChildCount(); ++i) {
        Node& item = *items.Child(i);
        if (Bought(item.name)) HideLocks(item);
    }
}

std::optional<float> ShopManager::ParsePrice(std::string_view text) {
    // Fixed notation only: no exponent, no hexadecimal, no sign (a price below zero would
    // pay the player for the ingredient); a label that says "inf" or "nan" is no price
    // either.
    if (text.empty() || text.front() == '-') return std::nullopt;
    return core::FloatText::ParseFixedFloat(text);
}

void ShopManager::BuyItem() {
    Node* button = engine::World().Events().CurrentSelected();
    if (!button) return;
    Node& item = *button->Parent();
    const std::string& label = button->Child(1)->GetComponent<engine::Text>()->text;
    const std::optional<float> price = ParsePrice(label);
    if (!price) {
        // A broken content file: better no sale than a price made up from the text.
        core::Log::Error("ShopManager -> the price of \"" + item.name + "\" reads \"" + label +
                         "\", which is no price in coins; nothing is bought");
        return;
    }
    SaveLevel& wallet = *SaveLevel::Instance;
    if (*price > wallet.coinNumber) return;
    if (!item.Child(1)->ActiveSelf()) return;  // its lock is off: bought already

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
    HideLocks(item);
    services::Sounds::Play(services::Sounds::kPurchase);
    ShowCoins();
}

}  // namespace shop
