/*
 * Turns a stored switch into on or off. Absent keys, plain 0 or 1, and odd values take separate
 * paths, and warned_ remembers the last odd value per key so that repeated reads do not repeat the
 * warning.
 */
#include "progress/StoredSwitch.h"

#include <cstdint>

#include "platform/core/Log.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"

namespace progress {

std::map<std::string, std::string> StoredSwitch::warned_;

bool StoredSwitch::On(const std::string& key) {
    const bool byDefault = PrefKeys::kSwitchOn != 0;
    if (!PlayerPrefs::HasKey(key)) {
        warned_.erase(key);
        return byDefault;
    }
    // Two reads with different defaults tell a number from a text: a stored 0 gives 0 both times,
    // while a text gives 0 and then 1.
    const int32_t value = PlayerPrefs::GetInt(key, 0);
    // A key that holds a text reads as whichever default it is given.
    const bool number = value != 0 || PlayerPrefs::GetInt(key, 1) != 1;
    if (number && (value == 0 || value == 1)) {
        // Forgetting the key here lets the same odd value be warned about again if it returns
        // later.
        warned_.erase(key);
        return value == 1;
    }
    const bool on = number ? value > 0 : byDefault;
    const std::string held =
        number ? std::to_string(value) : "the text \"" + PlayerPrefs::GetString(key) + "\"";
    if (warned_[key] != held) {
        warned_[key] = held;
        core::Log::Warningf(
            "Preferences: \"{}\" holds {}, which the settings never store (1 on, 0 off); it "
            "reads as {}",
            key, held, on ? "on" : "off");
    }
    return on;
}

}  // namespace progress
