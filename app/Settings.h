#pragma once
// The device's facts and the deployment values, read from the settings file
// (--settings). Every key is optional: a missing one keeps the desktop default.
// Unknown keys are reported as warnings so a typo does not go unnoticed; a file
// that is not JSON, or a value of the wrong type, stops start-up.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Core.h"
#include "platform/engine/Platform.h"

namespace app {

struct ScreenSettings {
    std::optional<int> width;              // pixels
    std::optional<int> height;             // pixels
    std::optional<engine::Rect> safeArea;  // pixels, bottom-left origin
};

struct TelemetrySettings {
    std::string rootUrl;
    std::string folder;
    double connectTimeoutSeconds = 10;
    double totalTimeoutSeconds = 30;
};

struct RemoteConfigSettings {
    std::string source;  // a file path or an http(s) URL; empty: defaults only
    bool cancel = false;
};

struct AdsSettings {
    bool interstitial = true;
    bool rewarded = true;
    double closeAfterSeconds = 3;  // how long an ad runs; headless it then closes by itself
};

struct LogSettings {
    // What the terminal shows besides the log file, which has every line: "info",
    // "warning" or "error"; unset: warnings and errors (--verbose: everything).
    std::optional<std::string> console;
};

struct AttributionSettings {
    std::string apiKey;  // a secret: never logged
};

class Settings {
  public:
    std::optional<std::string> appVersion;
    std::optional<std::string> appIdentifier;
    std::optional<std::string> systemLanguage;
    std::optional<std::string> deviceId;
    std::optional<std::string> deviceModel;
    std::optional<std::string> operatingSystem;
    std::optional<std::string> processorType;
    ScreenSettings screen;
    TelemetrySettings telemetry;
    RemoteConfigSettings remoteConfig;
    AdsSettings ads;
    AttributionSettings attribution;
    LogSettings log;

    // Reads `text` as the content of `fileName` (named in every message). Unknown
    // keys add a warning each and are skipped. On a malformed file or a bad value:
    // false, `error` names the file and the key, and `out` is left as it was.
    static bool Parse(const std::string& text, const std::string& fileName, Settings& out,
                      std::vector<std::string>& warnings, std::string& error);
    // Reads the file, then Parse.
    static bool Load(const std::string& file, Settings& out, std::vector<std::string>& warnings,
                     std::string& error);

    // Copies the application and device facts the settings name, and the deployment
    // values, over `info` (the screen is left to the caller, which knows the window).
    void ApplyFacts(engine::PlatformInfo& info) const;
};

}  // namespace app
