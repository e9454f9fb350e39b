#pragma once
// The button of a wrong tap shakes, so the player sees which tap it was.

#include "platform/engine/Node.h"

namespace game {

class WrongButton {
  public:
    static constexpr float kStep = 0.05f;  // a quarter turn of the shake
    static constexpr float kAngle = 9;     // degrees
    static void Shake(engine::Node& button);
};

}  // namespace game
