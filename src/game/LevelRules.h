#pragma once
// What a level pays and how its stars are earned, written once: the payment and the
// completion card's reward line both ask here.

namespace game {

class LevelClock;
class Order;

class LevelRules {
  public:
    static constexpr int kMaxStars = 3;

    // The coins a won order pays on the screen with this build index: 15 on a level
    // screen, half of it on the first one, nothing off the levels.
    static float Reward(int scene);

    // How well the order was served. Three for an order built without a mistake with at
    // least half of the time left; one star less for any mistake, one less for finishing
    // with under half of the time left; never fewer than one. `timeLeft`: 1 full, 0 out.
    static int Stars(float timeLeft, int mistakes);
    static int Stars(const LevelClock& clock, const Order& order);
};

}  // namespace game
