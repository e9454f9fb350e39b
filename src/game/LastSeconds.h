#pragma once
// The last seconds of a level, made plain: the customer turns impatient, the seconds
// left show on the timer bar, and the bar pulses with each tick the time-low sound
// plays (one a second, from the moment the sound starts).

#include "game/LevelClock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

namespace game {

class LastSeconds final : public engine::ComponentOf<LastSeconds> {
  public:
    engine::Ref<engine::Node> customer;     // its animator's "Impatient" is 1 from the warning on
    engine::Ref<engine::Text> secondsLeft;  // on the bar, hidden until the warning
    engine::Ref<engine::Node> bar;          // pulses with the ticks

    // Called by the level timer at each of its ticks, with the time left.
    void Tick(const LevelClock& clock);
    bool Warning() const { return warnedAt_ > 0; }

    void RemapReferences(const engine::Remapper& remap) override;

  private:
    int warnedAt_ = 0;  // ticks left when the warning (and the sound) began
};

}  // namespace game
