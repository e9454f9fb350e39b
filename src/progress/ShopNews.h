#pragma once
// What the wallet can buy in the ingredient shop now: the start screen's shop button
// shows a badge while it can buy something, and a won level's card says so on the
// reward that first reaches the cheapest ingredient still locked.

#include <optional>
#include <string>
#include <vector>

namespace progress {

struct IngredientOffer {
    std::string ingredient;  // as recorded in the wallet's itemPurchased
    float price = 0;
};

class ShopNews {
  public:
    // The price of the cheapest offer not bought yet; none when everything is bought.
    static std::optional<float> CheapestLocked(const std::vector<IngredientOffer>& offers,
                                               const std::vector<std::string>& purchased);
    // Something can be bought with `coins`.
    static bool CanBuyNow(const std::vector<IngredientOffer>& offers,
                          const std::vector<std::string>& purchased, float coins);
    // Going from `before` to `after` coins reached the cheapest locked offer.
    static bool Reached(const std::vector<IngredientOffer>& offers,
                        const std::vector<std::string>& purchased, float before, float after);
};

}  // namespace progress
