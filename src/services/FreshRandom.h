#pragma once
// The reward panel takes a new generator for every deal, the coin flights one for every
// flying coin. Each is
// seeded from the game's own generator, which the clock seeds unless the run was given
// a seed (--seed, tests): a seeded run deals the same boards and scatters the same
// coins every time, an ordinary one never the same twice.

#include <cstdint>
#include <limits>

#include "platform/core/Random.h"
#include "platform/engine/Engine.h"

namespace services {

inline core::Random FreshRandom() {
    // From 1: a seed of 0 would ask the generator for the clock again.
    const int seed = engine::World().Rng().Next(1, std::numeric_limits<int>::max());
    return core::Random(static_cast<uint64_t>(seed));
}

}  // namespace services
