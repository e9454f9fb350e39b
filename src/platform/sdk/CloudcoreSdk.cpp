/*
 * Turns a dependency status into its name and a remote value's text into a bool, each with a
 * fallback for input outside the known set.
 */
#include "platform/sdk/CloudcoreSdk.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace sdk {

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "UnavailableOther";
}

bool ConfigValue::BooleanValue() const {
    std::string lower = text;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes beyond ASCII can have as plain char. The whole text is compared, so "YES" is true but
    // "yes " with a trailing space is false.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 4> kTrue = {"true", "1", "yes", "on"};
    return std::find(kTrue.begin(), kTrue.end(), lower) != kTrue.end();
}

}  // namespace sdk
