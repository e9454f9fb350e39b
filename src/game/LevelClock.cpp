#include "game/LevelClock.h"

#include <algorithm>
#include <cmath>

namespace game {

void LevelClock::SetLeft(float left) {
    left_ = std::clamp(left, 0.0f, 1.0f);
}

int LevelClock::TicksLeft() const {
    // The time left is a sum of float steps: a hair below a whole number of steps still
    // counts as that number.
    return static_cast<int>(std::ceil(left_ / kStep - 1e-3f));
}

LevelClock::Shade LevelClock::Colour() const {
    if (left_ > 0.48f && left_ <= 0.66f) return Shade::BeforeMiddle;
    if (left_ > 0.3f && left_ <= 0.48f) return Shade::Middle;
    if (left_ <= 0.3f) return Shade::End;
    return Shade::AsSet;
}

}  // namespace game
