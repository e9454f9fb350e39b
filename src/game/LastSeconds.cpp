/*
 * Turns the level timer's ticks into the closing warning: the first tick inside the last seconds
 * sets it off once, and later ones update the number and the bar's beat.
 */
#include "game/LastSeconds.h"

#include <string>

#include "platform/engine/Tween.h"
#include "services/Sounds.h"

namespace game {

static_assert(LevelClock::kLastSeconds == services::Sounds::kTimeLowSeconds,
              "the warning lasts as long as the time-low sound ticks");

void LastSeconds::RemapReferences(const engine::Remapper& remap) {
    remap(customer);
    remap(secondsLeft);
    remap(bar);
}

void LastSeconds::Tick(const LevelClock& clock) {
    if (!clock.InLastSeconds()) return;
    const int ticksLeft = clock.TicksLeft();
    // Zero can stand for "not yet warned" because InLastSeconds lets only positive tick counts
    // through.
    if (warnedAt_ == 0) {
        warnedAt_ = ticksLeft;
        if (engine::Animator* face =
                customer ? customer->GetComponent<engine::Animator>() : nullptr)
            face->SetInteger("Impatient", 1);
        if (secondsLeft) secondsLeft->node().SetActive(true);
    }
    // Rounded up: 50 to 41 ticks left show 5, 40 shows 4.
    if (secondsLeft) secondsLeft->text = std::to_string(LevelClock::SecondsShown(ticksLeft));
    // The sound ticks once a second from its start: the bar beats with it.
    if ((warnedAt_ - ticksLeft) % LevelClock::kTicksPerSecond == 0 && bar)
        engine::Tweens().Pulse(*bar, {1.12f, 1.0f}, 0.08f);
}

}  // namespace game
