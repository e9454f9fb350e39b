#pragma once
// The last seconds of a level, made plain: the customer turns impatient, the seconds
// left show on the timer bar, and the bar pulses with each tick the time-low sound
// plays (one a second, from the moment the sound starts).

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

namespace game {

class LastSeconds final : public engine::ComponentOf<LastSeconds> {
  public:
    // As long as the time-low sound ticks.
    static constexpr int kSeconds = 5;
    static constexpr int kTicksPerSecond = 10;

    // The rule, by the timer's whole ticks left (the one that empties it included).
    static bool Warns(int ticksLeft) { return ticksLeft > 0 && ticksLeft <= kSeconds * 10; }
    // The seconds shown: 5 from the warning's first tick, down to 1 on the last second.
    static int SecondsShown(int ticksLeft) {
        return (ticksLeft + kTicksPerSecond - 1) / kTicksPerSecond;
    }

    engine::Ref<engine::Node> customer;     // its animator's "Impatient" is 1 from the warning on
    engine::Ref<engine::Text> secondsLeft;  // on the bar, hidden until the warning
    engine::Ref<engine::Node> bar;          // pulses with the ticks

    // Called by the level timer at each of its ticks.
    void Tick(int ticksLeft);
    bool Warning() const { return warnedAt_ > 0; }

    void RemapReferences(const engine::Remapper& remap) override;

  private:
    int warnedAt_ = 0;  // ticks left when the warning (and the sound) began
};

}  // namespace game
