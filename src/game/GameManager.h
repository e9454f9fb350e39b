#pragma once
// The one piece of play state that outlives scenes: whether the current level is over.

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace game {

class GameManager final : public engine::ComponentOf<GameManager> {
  public:
    static engine::Ref<GameManager> Instance;

    // The order was completed (won) or the time ran out (lost). While set, ingredient
    // taps are ignored and the timer stops.
    bool isLevelComplete = false;

    void GameStart();
    void LevelComplete();
    void Restart();
    int GenerateRandomNumber();

  protected:
    void Awake() override;
};

}  // namespace game
