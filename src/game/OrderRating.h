#pragma once
// The stars on the completion card: how well the order was served. Three for an
// order built without a mistake with at least half of the time left; one star less
// for any mistake, one less for finishing with under half of the time left; never
// fewer than one.

namespace game {

class OrderRating {
  public:
    static constexpr int kMaxStars = 3;
    // `timeLeft` is the timer's fill when the order was completed (1 full, 0 out).
    static int Stars(float timeLeft, int mistakes);
};

}  // namespace game
