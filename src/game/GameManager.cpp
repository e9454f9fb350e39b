/*
 * Keeps the level-over flag that other classes reach through Instance: Awake and GameStart clear
 * it, LevelComplete sets it, and Restart loads scene 0.
 */
#include "game/GameManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

namespace game {

engine::Ref<GameManager> GameManager::Instance;

void GameManager::Awake() {
    engine::RegisterSingleton(Instance, *this);
    isLevelComplete = false;
}

void GameManager::GameStart() {
    isLevelComplete = false;
}

void GameManager::LevelComplete() {
    isLevelComplete = true;
}

void GameManager::Restart() {
    engine::LoadScene(0);
}

int GameManager::GenerateRandomNumber() {
    return engine::World().Rng().Next(2, 8);
}

}  // namespace game
