// The settings file: what each key sets, which keys are only warned about, and which
// mistakes stop start-up with a message that names the file and the key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "Settings.h"

namespace {

using app::Settings;

// No such file is opened: Parse takes the text itself and uses the name only in its messages.
constexpr const char* kFile = "device.json";

// Some values are written in unusual but valid forms. The height 2340.0 counts as a whole number,
// whereas 10.5 is refused further down, and a timeout may be given as the integer 4. An ad may
// close after 0 seconds, although a timeout of 0 is an error.
TEST(SettingsFile, ReadsEveryKnownKey) {
    const std::string text = R"({
        "appVersion": "2.3", "appIdentifier": "com.example.test", "systemLanguage": "German",
        "deviceId": "feedbeef", "deviceModel": "Pixel 7", "operatingSystem": "Android 14",
        "processorType": "ARM64",
        "screen": { "width": 1080, "height": 2340.0, "safeArea": [0, 63, 1080, 2214] },
        "telemetry": { "rootUrl": "https://host/", "folder": "name", "connectTimeoutSeconds": 4,
                       "totalTimeoutSeconds": 12.5 },
        "remoteConfig": { "source": "remote.json", "cancel": true },
        "ads": { "interstitial": false, "rewarded": true, "closeAfterSeconds": 0 },
        "attribution": { "apiKey": "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" } })";
    Settings s;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(Settings::Parse(text, kFile, s, warnings, error)) << error;
    // A key that Parse did not know would leave a warning here, so this also checks the spelling
    // of every key in the text above.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(s.appVersion, "2.3");
    EXPECT_EQ(s.systemLanguage, "German");
    EXPECT_EQ(s.screen.width, 1080);
    EXPECT_EQ(s.screen.height, 2340);
    // The safe area may be unset, so its presence is asserted before the next line dereferences
    // it.
    ASSERT_TRUE(s.screen.safeArea);
    EXPECT_EQ(*s.screen.safeArea, (engine::Rect{0, 63, 1080, 2214}));
    EXPECT_EQ(s.telemetry.rootUrl, "https://host/");
    EXPECT_DOUBLE_EQ(s.telemetry.connectTimeoutSeconds, 4);
    EXPECT_DOUBLE_EQ(s.telemetry.totalTimeoutSeconds, 12.5);
    EXPECT_EQ(s.remoteConfig.source, "remote.json");
    EXPECT_TRUE(s.remoteConfig.cancel);
    EXPECT_FALSE(s.ads.interstitial);
    EXPECT_DOUBLE_EQ(s.ads.closeAfterSeconds, 0);
    EXPECT_EQ(s.attribution.apiKey, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");

    engine::PlatformInfo info;
    // Parsing only fills Settings; this second step carries the facts about the application, the
    // device and the deployment over to the structure the engine uses.
    s.ApplyFacts(info);
    EXPECT_EQ(info.application.version, "2.3");
    EXPECT_EQ(info.application.identifier, "com.example.test");
    EXPECT_EQ(info.device.uniqueIdentifier, "feedbeef");
    EXPECT_EQ(info.device.model, "Pixel 7");
    EXPECT_EQ(info.device.operatingSystem, "Android 14");
    EXPECT_EQ(info.device.processorType, "ARM64");
    EXPECT_EQ(info.deployment.attributionApiKey, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
}

TEST(SettingsFile, MissingKeysKeepTheDefaults) {
    Settings s;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(Settings::Parse(R"({"deviceModel": "Tablet"})", kFile, s, warnings, error))
        << error;
    engine::PlatformInfo info;
    // Compared with a fresh PlatformInfo instead of fixed strings, so changing a default there
    // does not break this test.
    const engine::PlatformInfo defaults;
    s.ApplyFacts(info);
    EXPECT_EQ(info.device.model, "Tablet");
    EXPECT_EQ(info.application.version, defaults.application.version);
    EXPECT_EQ(info.device.operatingSystem, defaults.device.operatingSystem);
    // False here means that the file gave no width. A width of 0 is refused as an error, so the
    // two cannot be confused.
    EXPECT_FALSE(s.screen.width);
    EXPECT_FALSE(s.screen.safeArea);
    EXPECT_TRUE(s.ads.rewarded);
    EXPECT_DOUBLE_EQ(s.telemetry.totalTimeoutSeconds, 30);
}

// A text that must parse, and the full paths of the keys it should warn about, in the order of the
// warnings. A key inside a section is written with a dot, as in "screen.depth".
struct WarningCase {
    const char* name;
    const char* text;
    std::vector<std::string> warned;  // each must appear, by name, in one warning
};

class SettingsWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(SettingsWarnings, UnknownKeysAreNamedAndSkipped) {
    const WarningCase& c = GetParam();
    Settings s;
    std::vector<std::string> warnings;
    std::string error;
    // A key that is not known must not stop start-up, so Parse still returns true.
    ASSERT_TRUE(Settings::Parse(c.text, kFile, s, warnings, error)) << error;
    // Asserted because the loop below reads one warning for each expected name; it also catches
    // warnings too many.
    ASSERT_EQ(warnings.size(), c.warned.size());
    for (size_t i = 0; i < c.warned.size(); ++i) {
        // The quotes are part of the search, so a nested key must be named with its section:
        // "depth" alone would not match "screen.depth".
        EXPECT_NE(warnings[i].find("\"" + c.warned[i] + "\""), std::string::npos) << warnings[i];
        EXPECT_NE(warnings[i].find(kFile), std::string::npos) << warnings[i];
    }
    // The known key beside the unknown one still counts.
    EXPECT_EQ(s.deviceModel, "Phone");
}

// A known key given twice is warned about as well, by its path, since one of the two values cannot
// take effect. Which one does is not checked here.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsWarnings,
    ::testing::Values(
        WarningCase{"TopLevel", R"({"deviceModel": "Phone", "colour": "red"})", {"colour"}},
        WarningCase{
            "Nested", R"({"deviceModel": "Phone", "screen": {"depth": 3}})", {"screen.depth"}},
        WarningCase{"Several",
                    R"({"deviceModel": "Phone", "ads": {"banner": true}, "appVersoin": "1"})",
                    {"ads.banner", "appVersoin"}},
        WarningCase{"GivenTwice",
                    R"({"deviceModel": "Phone", "ads": {"rewarded": true, "rewarded": false}})",
                    {"ads.rewarded"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A text that must be refused. The rows that are JSON objects begin with a valid deviceModel of
// "x", which gives a parser that stores values as it goes something to leave behind.
struct ErrorCase {
    const char* name;
    const char* text;
    const char* mentions;  // the key, or the kind of problem
};

class SettingsErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SettingsErrors, StopWithTheFileAndTheKey) {
    const ErrorCase& c = GetParam();
    Settings s;
    // A marker that must survive. If Parse wrote straight into s before meeting the bad key, it
    // would hold "x" at the end.
    s.deviceModel = "before";
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_FALSE(Settings::Parse(c.text, kFile, s, warnings, error));
    EXPECT_NE(error.find(kFile), std::string::npos) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    // The attribution key is a secret: a wrong one is not shown either.
    EXPECT_EQ(error.find("1234567"), std::string::npos) << error;
    // Nothing of a rejected file is taken, not even the keys before the bad one.
    EXPECT_EQ(s.deviceModel, "before");
}

// The numbers are chosen for where they break. 4294967296 is 2 to the power 32 and would wrap to 0
// in a 32-bit int; 1e300 fits a double but not a float; 1e999 does not even fit a double. The four
// rows with a wrong attribution key all have 1234567 in it, so one search in the test above shows
// whether any part of that kind leaked into the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsErrors,
    ::testing::Values(
        ErrorCase{"Malformed", "{\"deviceModel\": \"x\",\n \"appVersion\": }", "line 2"},
        ErrorCase{"NotAnObject", "[1, 2]", "one JSON object"},
        ErrorCase{"StringIsNumber", R"({"deviceModel": "x", "appVersion": 10})", "\"appVersion\""},
        ErrorCase{"SectionIsNumber", R"({"deviceModel": "x", "screen": 5})", "\"screen\""},
        ErrorCase{"WidthIsText", R"({"deviceModel": "x", "screen": {"width": "wide"}})",
                  "\"screen.width\""},
        ErrorCase{"WidthIsZero", R"({"deviceModel": "x", "screen": {"width": 0}})",
                  "\"screen.width\""},
        ErrorCase{"WidthBeyondAnInt", R"({"deviceModel": "x", "screen": {"width": 4294967296}})",
                  "\"screen.width\""},
        ErrorCase{"HeightHasFraction", R"({"deviceModel": "x", "screen": {"height": 10.5}})",
                  "\"screen.height\""},
        ErrorCase{"SafeAreaTooShort", R"({"deviceModel": "x", "screen": {"safeArea": [0, 1, 2]}})",
                  "\"screen.safeArea\""},
        // Used to become an infinite safe area.
        ErrorCase{"SafeAreaBeyondAFloat",
                  R"({"deviceModel": "x", "screen": {"safeArea": [0, 0, 1e300, 1]}})",
                  "\"screen.safeArea\""},
        ErrorCase{"SafeAreaHasText",
                  R"({"deviceModel": "x", "screen": {"safeArea": [0, "a", 1, 1]}})",
                  "\"screen.safeArea\""},
        ErrorCase{"NegativeTimeout",
                  R"({"deviceModel": "x", "telemetry": {"connectTimeoutSeconds": -1}})",
                  "\"telemetry.connectTimeoutSeconds\""},
        // Used to escape as the parser's raw exception, naming neither file nor key.
        ErrorCase{"NumberBeyondADouble",
                  R"({"deviceModel": "x", "telemetry": {"connectTimeoutSeconds": 1e999}})",
                  "telemetry.connectTimeoutSeconds"},
        ErrorCase{"ZeroTimeout", R"({"deviceModel": "x", "telemetry": {"totalTimeoutSeconds": 0}})",
                  "\"telemetry.totalTimeoutSeconds\""},
        ErrorCase{"CancelIsText", R"({"deviceModel": "x", "remoteConfig": {"cancel": "no"}})",
                  "\"remoteConfig.cancel\""},
        // Its countdown overflowed the int it is shown in.
        ErrorCase{"AdRunsForAges", R"({"deviceModel": "x", "ads": {"closeAfterSeconds": 1e300}})",
                  "\"ads.closeAfterSeconds\" should be a number of seconds from 0 to 3600"},
        ErrorCase{"AdRunsBackwards", R"({"deviceModel": "x", "ads": {"closeAfterSeconds": -1}})",
                  "\"ads.closeAfterSeconds\""},
        ErrorCase{"FlagIsNumber", R"({"deviceModel": "x", "ads": {"interstitial": 1}})",
                  "\"ads.interstitial\""},
        ErrorCase{"ApiKeyIsNumber",
                  R"({"deviceModel": "x", "attribution": {"apiKey": 12345678901234567890}})",
                  "\"attribution.apiKey\""},
        ErrorCase{"KeyInPlaceOfItsSection",
                  R"({"deviceModel": "x", "attribution": "1234567ABCDEFGHIJKLMNOPQRSTUVWXY"})",
                  "\"attribution\""},
        // The parser's own message quotes what it read last, here the key.
        ErrorCase{"KeyWithoutClosingQuote",
                  R"({"deviceModel": "x", "attribution": {"apiKey": "1234567ABCDEFGHIJKL}})",
                  "line 1"},
        ErrorCase{"KeyWithControlByte",
                  "{\"deviceModel\": \"x\", \"attribution\": {\"apiKey\": \"1234567\x01\"}}",
                  "line 1"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// These texts fail before any key is looked at, so the message can only name the file and the
// place in it.
TEST(SettingsFile, TextThatIsNoJsonTextIsRefusedNamingTheFile) {
    const struct {
        const char* name;
        // A std::string and not a C string, because two of the texts hold NUL bytes that must
        // reach Parse. For the binary junk the length of 9 is given by hand: \x7f, "ELF" and three
        // more bytes fill offsets 0 to 6, so the first NUL is at 7. The whole object of the next
        // case is 20 bytes long, which puts its NUL at 20. In the last case the opening part takes
        // 11 columns and is one level deep, so the hundredth brace after it, in column 111, opens
        // level 101.
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "not valid JSON: parse error at line 1, column 1"},
        {"binary junk",
         std::string("\x7f"
                     "ELF\x02\x01\x01\x00\x00",
                     9),
         "a NUL byte at offset 7"},
        // The parser would stop at the NUL and take the object before it for the file.
        {"a NUL byte after a whole object", std::string(R"({"deviceModel": "x"})") + '\0' + "}",
         "a NUL byte at offset 20"},
        {"nested too deep", R"({"screen": )" + std::string(1u << 20, '{'),
         "line 1, column 111: arrays and objects nested deeper than 100 levels"},
    };
    for (const auto& c : cases) {
        // All the cases share one test, so a failure needs the case's name beside it.
        SCOPED_TRACE(c.name);
        Settings s;
        s.deviceModel = "before";
        std::vector<std::string> warnings;
        std::string error;
        EXPECT_FALSE(Settings::Parse(c.text, kFile, s, warnings, error));
        // With position 0, rfind matches only at the start: the message has to begin with the
        // file's name, not just contain it.
        EXPECT_EQ(error.rfind(std::string("settings file ") + kFile + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(s.deviceModel, "before");
    }
    // Editors on some systems begin a file with a byte-order mark.
    Settings s;
    std::vector<std::string> warnings;
    std::string error;
    // The mark is dropped before parsing, as it is for scripts, and the key after it is read
    // normally.
    EXPECT_TRUE(
        Settings::Parse("\xEF\xBB\xBF{\"deviceModel\": \"Phone\"}", kFile, s, warnings, error))
        << error;
    EXPECT_EQ(s.deviceModel, "Phone");
}

TEST(SettingsFile, AFileLargerThanSettingsCanBeIsNamed) {
    app_test::TempDir dir;
    // Well-formed JSON with one very long value of 17 << 20 = 17825792 characters, above the limit
    // of 16777216. Its syntax and its key are fine, so only the size can be the reason for
    // refusal.
    const std::string file =
        dir.Write("huge.json", "{\"deviceModel\": \"" + std::string(17u << 20, 'x') + "\"}");
    Settings s;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_FALSE(Settings::Load(file, s, warnings, error));
    EXPECT_NE(error.find(file + ": larger than 16777216 bytes"), std::string::npos) << error;
}

TEST(SettingsFile, AMissingFileIsNamed) {
    app_test::TempDir dir;
    Settings s;
    std::vector<std::string> warnings;
    std::string error;
    // No file was written under this name. The error has to hold the whole path, which tells the
    // user where the settings were looked for.
    EXPECT_FALSE(Settings::Load(dir.File("absent.json"), s, warnings, error));
    EXPECT_NE(error.find(dir.File("absent.json")), std::string::npos) << error;
}

}  // namespace
