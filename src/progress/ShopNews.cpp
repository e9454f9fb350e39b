/*
 * Finds the lowest price among offers not yet bought and holds it against a balance, keeping no
 * state; with nothing left to buy, both comparisons answer false.
 */
#include "progress/ShopNews.h"

#include <algorithm>

namespace progress {

std::optional<float> ShopNews::CheapestLocked(const std::vector<IngredientOffer>& offers,
                                              const std::vector<std::string>& purchased) {
    std::optional<float> cheapest;
    for (const IngredientOffer& offer : offers) {
        if (std::find(purchased.begin(), purchased.end(), offer.ingredient) != purchased.end())
            continue;
        if (!cheapest || offer.price < *cheapest) cheapest = offer.price;
    }
    return cheapest;
}

bool ShopNews::CanBuyNow(const std::vector<IngredientOffer>& offers,
                         const std::vector<std::string>& purchased, float coins) {
    const std::optional<float> cheapest = CheapestLocked(offers, purchased);
    // As the shop decides: a price equal to the balance is paid.
    return cheapest && *cheapest <= coins;
}

bool ShopNews::Reached(const std::vector<IngredientOffer>& offers,
                       const std::vector<std::string>& purchased, float before, float after) {
    const std::optional<float> cheapest = CheapestLocked(offers, purchased);
    // True only for the step that crosses the price: with the cheapest at 40, going from 30 to 40
    // counts, while 40 to 50 does not, as it was affordable before.
    return cheapest && before < *cheapest && *cheapest <= after;
}

}  // namespace progress
