#include "game/WrongButton.h"

#include "platform/engine/Tween.h"

namespace game {

void WrongButton::Shake(engine::Node& button) {
    engine::TweenManager& tweens = engine::Tweens();
    engine::Sequence& shake = tweens.NewSequence(button);
    // Each shake ends upright, so shakes started one on another still end at rest.
    for (float angle : {kAngle, -kAngle, kAngle * 0.5f, -kAngle * 0.5f, 0.0f})
        shake.Append(tweens.Rotate(button, {0, 0, angle}, kStep));
}

}  // namespace game
