#pragma once
// What a driver outside the game (the automation scripts, the dump, tests) may ask about
// the level being played, in the game's own terms, so that the driver needs to know
// nothing of the game's classes.

#include <string>
#include <vector>

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace game {

class LevelProbe {
  public:
    explicit LevelProbe(const engine::Engine& world) : world_(world) {}

    // A level screen is up (its ItemManager is alive).
    bool Playing() const;
    // The level-over flag of GameManager: the order was completed or the time ran out.
    bool Over() const;
    // The ingredient names the order accepts at this moment (empty: none, or no level).
    std::vector<std::string> AcceptedIngredients() const;
    // The panel whose children are the ingredient buttons; null when the level has none.
    engine::Node* IngredientMenu() const;

  private:
    const engine::Engine& world_;
};

}  // namespace game
