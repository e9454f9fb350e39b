#pragma once
// The level's time, as a number: 1 when the level starts, 0 when the time is up. It runs
// down one step at each tick of the level timer; the timer bar only shows it, and the
// stars of a won order read it.

namespace game {

class LevelClock {
  public:
    static constexpr float kStep = 0.00333f;  // 301 ticks empty a full clock
    static constexpr double kTickSeconds = 0.1;
    static constexpr int kTicksPerSecond = 10;
    static constexpr int kLastSeconds = 5;  // the last seconds, which are counted down aloud

    // The bar's colour as the time runs down; above two thirds it keeps the scene's.
    enum class Shade { AsSet, BeforeMiddle, Middle, End };

    float Left() const { return left_; }
    // Kept between 0 and 1.
    void SetLeft(float left);
    // One tick of the timer.
    void Tick() { SetLeft(left_ - kStep); }
    bool Out() const { return left_ <= 0; }
    // Whole ticks until the time is up (the tick that empties the clock included).
    int TicksLeft() const;
    Shade Colour() const;

    // The last seconds, by whole ticks left: from 50 ticks before the end to the last one.
    static bool Warns(int ticksLeft) {
        return ticksLeft > 0 && ticksLeft <= kLastSeconds * kTicksPerSecond;
    }
    bool InLastSeconds() const { return Warns(TicksLeft()); }
    // The seconds shown in them: 5 from the first tick, down to 1 on the last second.
    static int SecondsShown(int ticksLeft) {
        return (ticksLeft + kTicksPerSecond - 1) / kTicksPerSecond;
    }

  private:
    float left_ = 1;
};

}  // namespace game
