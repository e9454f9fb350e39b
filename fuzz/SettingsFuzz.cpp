// The settings file (--settings) as any bytes can make it: read over the defaults, or
// refused naming the file; a refused file leaves the settings as they were.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    app::Settings settings;
    settings.deviceModel = "before";
    std::vector<std::string> warnings;
    std::string error;
    if (!app::Settings::Parse(text, "fuzz.json", settings, warnings, error)) {
        fuzz::Expect(error.starts_with("settings file fuzz.json: "),
                     "a refused settings file is named", error);
        fuzz::Expect(settings.deviceModel == "before" && warnings.empty(),
                     "a refused settings file changes nothing", error);
        return 0;
    }
    for (const std::string& warning : warnings)
        fuzz::Expect(warning.starts_with("settings file fuzz.json: "),
                     "a warning names the settings file", warning);
    // What start-up does with the values it was given.
    const auto& screen = settings.screen;
    fuzz::Expect(!screen.width || *screen.width > 0, "a screen width is above 0");
    fuzz::Expect(!screen.height || *screen.height > 0, "a screen height is above 0");
    if (const auto& a = screen.safeArea)
        fuzz::Expect(a->width >= 0 && a->height >= 0 && std::isfinite(a->x) &&
                         std::isfinite(a->y) && std::isfinite(a->width) && std::isfinite(a->height),
                     "a safe area is finite and has no negative side");
    fuzz::Expect(
        settings.telemetry.connectTimeoutSeconds > 0 && settings.telemetry.totalTimeoutSeconds > 0,
        "time-outs are above 0");
    fuzz::Expect(settings.ads.closeAfterSeconds >= 0 && settings.ads.closeAfterSeconds <= 3600,
                 "an ad runs from 0 seconds to an hour");
    engine::PlatformInfo info;
    settings.ApplyFacts(info);
    return 0;
}
