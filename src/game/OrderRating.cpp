/*
 * Takes stars off per shortfall, not per mistake: five mistakes with 0.5 left still give two.
 */
#include "game/OrderRating.h"

#include <algorithm>

namespace game {

int OrderRating::Stars(float timeLeft, int mistakes) {
    int stars = kMaxStars;
    if (mistakes > 0) --stars;
    if (timeLeft < 0.5f) --stars;
    return std::max(stars, 1);
}

}  // namespace game
