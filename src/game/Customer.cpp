/*
 * Draws a customer's name at random and builds the path of the picture for one of its faces.
 */
#include "game/Customer.h"

namespace game {

const std::vector<const char*>& Customer::Faces() {
    static const std::vector<const char*> faces = {kPleased, kDelighted, kCross, kImpatient, kSad};
    return faces;
}

// The reference points into `names`, so it lasts no longer than that list.
const std::string& Customer::Pick(core::Random& rng, const std::vector<std::string>& names) {
    return names[static_cast<size_t>(rng.Next(static_cast<int>(names.size())))];
}

std::string Customer::Sprite(const std::string& name, const char* face) {
    return "Customers/" + name + "-" + face;
}

}  // namespace game
