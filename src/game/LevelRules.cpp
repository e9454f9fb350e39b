/*
 * Works out a level's pay from its scene index and its stars from time and mistakes.
 */
#include "game/LevelRules.h"

#include <algorithm>

#include "game/LevelClock.h"
#include "game/Order.h"

namespace game {

float LevelRules::Reward(int scene) {
    constexpr float kReward = 15;
    if (scene >= 2) return kReward;
    if (scene == 1) return kReward / 2;
    return 0;
}

// One mistake or five cost the same star; with 0.4 left as well, 3 - 1 - 1 gives 1.
int LevelRules::Stars(float timeLeft, int mistakes) {
    int stars = kMaxStars;
    if (mistakes > 0) --stars;
    if (timeLeft < 0.5f) --stars;
    return std::max(stars, 1);
}

int LevelRules::Stars(const LevelClock& clock, const Order& order) {
    return Stars(clock.Left(), order.Mistakes());
}

}  // namespace game
