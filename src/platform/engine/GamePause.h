#pragma once
// Holds the game paused while it lives, as a phone stops a game that something else
// covers: a full-screen ad, or the window hidden or minimised. Paused, the scene's time
// stands still (Time() and DeltaTime(): the level's waits, timed calls, tweens and
// per-frame movement) and the game's sound is paused; frames still run, so input
// reaches what is drawn above the game (an ad's own controls) and whatever counts on
// UnscaledTime() goes on. Holds nest: the game goes on when the last one ends.
//
// Movable, so it can ride along in a callback; a moved-from hold holds nothing. A hold
// may outlive its engine (an ad package kept by a test): releasing it then does nothing.

#include <memory>
#include <utility>

namespace engine {

class Engine;

namespace detail {
struct PauseCount {
    Engine* engine = nullptr;  // cleared when the engine goes
    int holds = 0;
};
}  // namespace detail

class GamePause {
  public:
    GamePause() = default;
    GamePause(GamePause&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
    GamePause& operator=(GamePause&& other) noexcept {
        if (this != &other) {
            Release();
            count_ = std::exchange(other.count_, nullptr);
        }
        return *this;
    }
    GamePause(const GamePause&) = delete;
    GamePause& operator=(const GamePause&) = delete;
    ~GamePause() { Release(); }

    void Release();
    bool Holding() const { return count_ != nullptr; }

  private:
    friend class Engine;
    explicit GamePause(std::shared_ptr<detail::PauseCount> count) : count_(std::move(count)) {}
    std::shared_ptr<detail::PauseCount> count_;
};

}  // namespace engine
