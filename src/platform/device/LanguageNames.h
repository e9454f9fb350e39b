#pragma once
// The platform's language names (the ones telemetry reports: "English", "German",
// "ChineseSimplified", ...) for a language tag as browsers and phones give it
// ("en-US", "de", "zh-Hant-TW"). A tag of a language outside the platform's list, or no
// tag at all, is "Unknown".

#include <string>
#include <string_view>

namespace device {

class LanguageNames {
  public:
    static std::string ForTag(std::string_view tag);
};

}  // namespace device
