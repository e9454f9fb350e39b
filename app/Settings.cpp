/*
 * Turns the JSON text of the settings file into a Settings object and copies its facts into the
 * engine's platform record. Parse builds a table from key names to readers, each bound to a field
 * of a working copy, then walks the JSON object and calls the reader for each key it meets. Nested
 * objects are walked the same way and share the warning list and the error text, so a bad value at
 * any depth ends the whole parse. The caller's object is replaced once everything has passed;
 * ApplyFacts is a separate step on the finished result.
 */
#include "Settings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/storage/Files.h"
#include "platform/storage/JsonRecord.h"

namespace app {
namespace {

using nlohmann::json;

// The tail of an error message. Strings are quoted and cut, numbers and booleans are written out,
// and null, arrays and objects give just their type name, so a large value cannot flood the log.
std::string Found(const json& value) {
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        // A string of 41 characters shows its first 40 and then the dots; one of exactly 40 is
        // shown whole.
        if (s.size() > 40) s = s.substr(0, 40) + "...";
        return "found string \"" + s + "\"";
    }
    if (value.is_number() || value.is_boolean()) return "found " + value.dump();
    return std::string("found ") + value.type_name();
}

// Walks one JSON object of the file: each key it knows is read into a field, each
// other key becomes a warning. The first bad value stops the walk.
class Section {
  public:
    // The object, the warning list and the error text are held by reference and must outlive the
    // Section. The path is empty for the root.
    Section(const json& object, std::string path, std::vector<std::string>& warnings,
            std::string& problem)
        : object_(object), path_(std::move(path)), warnings_(warnings), problem_(problem) {}

    using Reader = std::function<bool(const json& value, const std::string& key)>;

    // Must come before Read. Registering a name a second time changes nothing, since emplace keeps
    // the first reader.
    void Key(const char* name, Reader reader) { readers_.emplace(name, std::move(reader)); }

    // False with `problem` set (naming the key) at the first bad value.
    bool Read() {
        // The JSON library keeps an object's keys sorted, so with two bad values the one reported
        // is the first by name, not the first in the file.
        for (const auto& [name, value] : object_.items()) {
            // "width" inside "screen" becomes "screen.width"; at the root the name stands alone.
            const std::string key = path_.empty() ? name : path_ + "." + name;
            auto it = readers_.find(name);
            if (it == readers_.end()) {
                // An unknown key that holds an object gives one warning; its contents are not
                // looked at.
                warnings_.push_back("unknown key \"" + key + "\" (ignored)");
                continue;
            }
            // Fields read before the bad value keep their new values, which is why Parse reads
            // into a copy.
            if (!it->second(value, key)) return false;
        }
        return true;
    }

    // The result is false in all cases, so a reader can return the call directly. A zero width
    // gives: key "screen.width" should be a whole number of pixels above 0, found 0.
    bool Fail(const std::string& key, const std::string& wanted, const json& value) {
        problem_ = "key \"" + key + "\" should be " + wanted + ", " + Found(value);
        return false;
    }

    // The reader keeps the address of this Section and of the field, so neither may move or go
    // away before Read is done.
    Reader String(std::string& field) {
        return [this, &field](const json& v, const std::string& key) {
            if (!v.is_string()) return Fail(key, "a string", v);
            field = v.get<std::string>();
            return true;
        };
    }
    // An empty string counts as set and will replace the default in ApplyFacts; null is refused as
    // not a string, so leaving the key out is the way to keep the default.
    Reader String(std::optional<std::string>& field) {
        return [this, &field](const json& v, const std::string& key) {
            if (!v.is_string()) return Fail(key, "a string", v);
            field = v.get<std::string>();
            return true;
        };
    }
    // A secret is never shown, not even when it is of the wrong type.
    Reader Secret(std::string& field) {
        return [this, &field](const json& v, const std::string& key) {
            if (v.is_string()) {
                field = v.get<std::string>();
                return true;
            }
            // Does not go through Fail, which would quote the value.
            problem_ = "key \"" + key + "\" should be a string (the value is not shown)";
            return false;
        };
    }
    Reader OneOf(std::optional<std::string>& field, std::vector<std::string> choices,
                 std::string wanted) {
        return [this, &field, choices = std::move(choices), wanted = std::move(wanted)](
                   const json& v, const std::string& key) {
            // The type is tested first because get throws on a non-string. The match is exact:
            // "Info" is refused where "info" is a choice.
            if (!v.is_string() ||
                std::find(choices.begin(), choices.end(), v.get<std::string>()) == choices.end())
                return Fail(key, wanted, v);
            field = v.get<std::string>();
            return true;
        };
    }
    Reader Bool(bool& field) {
        return [this, &field](const json& v, const std::string& key) {
            if (!v.is_boolean()) return Fail(key, "true or false", v);
            field = v.get<bool>();
            return true;
        };
    }
    // How long an ad runs: its countdown is shown in whole seconds, and 1e300 of them
    // overflowed the int they are counted in. An hour is far beyond any real ad.
    Reader AdSeconds(double& field) {
        return [this, &field](const json& v, const std::string& key) {
            // Both ends are allowed: 0 and 3600 pass, 3600.5 does not.
            if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 3600)
                return Fail(key, "a number of seconds from 0 to 3600", v);
            field = v.get<double>();
            return true;
        };
    }
    // A time-out: 0 would mean "wait for ever" to the HTTP client.
    Reader PositiveSeconds(double& field) {
        return [this, &field](const json& v, const std::string& key) {
            if (!v.is_number() || v.get<double>() <= 0)
                return Fail(key, "a number of seconds above 0", v);
            field = v.get<double>();
            return true;
        };
    }
    Reader Pixels(std::optional<int>& field) {
        return [this, &field](const json& v, const std::string& key) {
            const char* wanted = "a whole number of pixels above 0";
            if (!v.is_number()) return Fail(key, wanted, v);
            // Read as a double so that 1280.0 is taken as 1280 while 1280.5 is refused. The range
            // is checked before the cast, because converting a double too large for an int is
            // undefined.
            const double d = v.get<double>();
            if (d != std::floor(d) || d < 1 || d > std::numeric_limits<int>::max())
                return Fail(key, wanted, v);
            field = static_cast<int>(d);
            return true;
        };
    }
    Reader Area(std::optional<engine::Rect>& field) {
        return [this, &field](const json& v, const std::string& key) {
            const char* wanted =
                "an array of 4 numbers [x, y, width, height] with width and height 0 or more";
            if (!v.is_array() || v.size() != 4) return Fail(key, wanted, v);
            float n[4];
            // A bad element is reported by its own value, under the key of the whole array.
            for (size_t i = 0; i < 4; ++i) {
                // Beyond a float the conversion is undefined (in practice infinity).
                if (!v[i].is_number() ||
                    !(std::fabs(v[i].get<double>()) <= std::numeric_limits<float>::max()))
                    return Fail(key, wanted, v[i]);
                n[i] = v[i].get<float>();
            }
            // x and y may be negative; width and height may be zero.
            if (n[2] < 0 || n[3] < 0) return Fail(key, wanted, v);
            field = engine::Rect{n[0], n[1], n[2], n[3]};
            return true;
        };
    }
    // A nested object read by its own Section. One that holds a secret is not shown when
    // it is no object either: it may be the secret itself, written in the section's place.
    Reader Object(std::function<void(Section&)> keys, bool holdsSecret = false) {
        return [this, keys = std::move(keys), holdsSecret](const json& v, const std::string& key) {
            // Comes before the ordinary type check, whose message would quote a string.
            if (!v.is_object() && holdsSecret) {
                problem_ = "key \"" + key + "\" should be an object (the value is not shown)";
                return false;
            }
            if (!v.is_object()) return Fail(key, "an object", v);
            // The inner Section lives for this call alone. Its keys are registered now, during the
            // outer Read, so whatever the callback captured must still be alive.
            Section inner(v, key, warnings_, problem_);
            keys(inner);
            return inner.Read();
        };
    }

  private:
    const json& object_;
    std::string path_;
    std::vector<std::string>& warnings_;
    std::string& problem_;
    std::map<std::string, Reader, std::less<>> readers_;
};

}  // namespace

// On failure the warnings are left alone too: those gathered so far are dropped with the local
// list.
bool Settings::Parse(const std::string& text, const std::string& fileName, Settings& out,
                     std::vector<std::string>& warnings, std::string& error) {
    const std::string where = "settings file " + fileName + ": ";
    json root;
    std::string parseError;
    std::vector<std::string> duplicates;
    if (!storage::ParseJson(text, root, parseError, &duplicates)) {
        // The parser quotes what it read last, which can be the attribution key: the line
        // and column are enough to find the fault.
        if (const auto quote = parseError.find("; last read:"); quote != std::string::npos)
            parseError.erase(quote);
        error = where + "not valid JSON: " + parseError;
        return false;
    }
    if (!root.is_object()) {
        error = where + "should hold one JSON object, " + Found(root);
        return false;
    }

    // Starts from what the caller passed in, so keys absent from the file keep those values.
    Settings s = out;
    std::vector<std::string> found;
    std::string problem;
    Section top(root, "", found, problem);
    // A key must be registered here to be known; otherwise the file's use of it ends as an
    // "unknown key" warning.
    top.Key("appVersion", top.String(s.appVersion));
    top.Key("appIdentifier", top.String(s.appIdentifier));
    top.Key("systemLanguage", top.String(s.systemLanguage));
    top.Key("deviceId", top.String(s.deviceId));
    top.Key("deviceModel", top.String(s.deviceModel));
    top.Key("operatingSystem", top.String(s.operatingSystem));
    top.Key("processorType", top.String(s.processorType));
    top.Key("screen", top.Object([&s](Section& x) {
        x.Key("width", x.Pixels(s.screen.width));
        x.Key("height", x.Pixels(s.screen.height));
        x.Key("safeArea", x.Area(s.screen.safeArea));
    }));
    top.Key("telemetry", top.Object([&s](Section& x) {
        x.Key("rootUrl", x.String(s.telemetry.rootUrl));
        x.Key("folder", x.String(s.telemetry.folder));
        x.Key("connectTimeoutSeconds", x.PositiveSeconds(s.telemetry.connectTimeoutSeconds));
        x.Key("totalTimeoutSeconds", x.PositiveSeconds(s.telemetry.totalTimeoutSeconds));
    }));
    top.Key("remoteConfig", top.Object([&s](Section& x) {
        x.Key("source", x.String(s.remoteConfig.source));
        x.Key("cancel", x.Bool(s.remoteConfig.cancel));
    }));
    top.Key("ads", top.Object([&s](Section& x) {
        x.Key("interstitial", x.Bool(s.ads.interstitial));
        x.Key("rewarded", x.Bool(s.ads.rewarded));
        x.Key("closeAfterSeconds", x.AdSeconds(s.ads.closeAfterSeconds));
    }));
    top.Key("log", top.Object([&s](Section& x) {
        x.Key("console", x.OneOf(s.log.console, {"info", "warning", "error"},
                                 "\"info\", \"warning\" or \"error\""));
    }));
    // The flag is for a file that says "attribution": "some text": the message then names the key
    // and leaves the text out.
    top.Key(
        "attribution",
        top.Object([&s](Section& x) { x.Key("apiKey", x.Secret(s.attribution.apiKey)); }, true));
    if (!top.Read()) {
        error = where + problem;
        return false;
    }
    // The last of a key given twice is the one used; the other is most likely a mistake.
    for (const std::string& key : duplicates)
        warnings.push_back(where + "key \"" + key +
                           "\" is given more than once (the last one is used)");
    for (const std::string& w : found) warnings.push_back(where + w);
    // The one place where the caller's object changes, after the last possible failure.
    out = std::move(s);
    return true;
}

// A file that cannot be read stops here with the reader's reason; nothing is parsed and the
// caller's object stays as it was.
bool Settings::Load(const std::string& file, Settings& out, std::vector<std::string>& warnings,
                    std::string& error) {
    std::string text, readError;
    if (!storage::Files::ReadText(file, text, readError)) {
        error = "settings file: " + readError;
        return false;
    }
    return Parse(text, file, out, warnings, error);
}

void Settings::ApplyFacts(engine::PlatformInfo& info) const {
    // An unset value leaves the field as the platform filled it.
    auto set = [](std::string& field, const std::optional<std::string>& value) {
        if (value) field = *value;
    };
    set(info.application.version, appVersion);
    set(info.application.identifier, appIdentifier);
    set(info.application.systemLanguage, systemLanguage);
    set(info.device.uniqueIdentifier, deviceId);
    set(info.device.model, deviceModel);
    set(info.device.operatingSystem, operatingSystem);
    set(info.device.processorType, processorType);
    // These are plain strings with no unset state, so they are copied even when empty and replace
    // whatever was there.
    info.deployment.attributionApiKey = attribution.apiKey;
    info.deployment.telemetryRootUrl = telemetry.rootUrl;
    info.deployment.telemetryFolder = telemetry.folder;
}

}  // namespace app
