#pragma once
// Who orders on a level screen, and the faces they make. The customer of each level is
// drawn from the game's generator as the level's screen is made: a seeded run (--seed,
// tests) brings the same customers in the same order, an ordinary one a new mix.

#include <string>
#include <vector>

#include "platform/core/Random.h"

namespace game {

class Customer {
  public:
    // The faces every customer has, by what they show.
    static constexpr const char* kPleased = "idle";         // while the order is built
    static constexpr const char* kDelighted = "happy";      // the order is served
    static constexpr const char* kCross = "annoyed";        // a wrong tap
    static constexpr const char* kImpatient = "impatient";  // the last seconds
    static constexpr const char* kSad = "sad";              // the time ran out
    static const std::vector<const char*>& Faces();

    // One of `names` (at least one), each as likely as the others.
    static const std::string& Pick(core::Random& rng, const std::vector<std::string>& names);

    // The resource path of `name`'s `face`.
    static std::string Sprite(const std::string& name, const char* face);
};

}  // namespace game
