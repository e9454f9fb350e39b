// What a page tells of its device, in the game's terms: the browser's language tag as the
// platform's language name, and the user agent as the device model and operating system.

#include <gtest/gtest.h>

#include "platform/device/LanguageNames.h"
#include "platform/device/UserAgent.h"

namespace device {
namespace {

// The first part of the tag picks the language, whatever its case and whether "-" or "_" follows:
// "EN_gb" must give the same as "en-US". Chinese needs more of the tag, because the platform has
// two names for it: "zh-TW" and "zh-Hant" are Traditional, while a bare "zh" and "zh-Hans-HK" are
// Simplified, the script counting there and not the region.
TEST(LanguageNames, TagsBecomeThePlatformsNames) {
    struct Case {
        const char* tag;
        const char* name;
    };
    // Several codes share a name: nb and nn are both Norwegian, sr and hr both SerboCroatian, and
    // iw is the older code for he. A tag with no name, even an empty one, gives "Unknown" and not
    // empty text.
    const Case cases[] = {
        {"en-US", "English"},
        {"en", "English"},
        {"EN_gb", "English"},
        {"de-CH", "German"},
        {"pt-BR", "Portuguese"},
        {"nb-NO", "Norwegian"},
        {"nn", "Norwegian"},
        {"sr-Latn-RS", "SerboCroatian"},
        {"hr", "SerboCroatian"},
        {"iw", "Hebrew"},
        {"he-IL", "Hebrew"},
        {"zh-CN", "ChineseSimplified"},
        {"zh-Hans-HK", "ChineseSimplified"},
        {"zh-TW", "ChineseTraditional"},
        {"zh-Hant", "ChineseTraditional"},
        {"zh", "ChineseSimplified"},
        {"hu", "Hungarian"},
        {"eu-ES", "Basque"},
        {"tlh", "Unknown"},
        {"x", "Unknown"},
        {"", "Unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(LanguageNames::ForTag(c.tag), c.name) << c.tag;
}

TEST(UserAgent, GivesTheDeviceModelAndOperatingSystem) {
    struct Case {
        const char* userAgent;
        const char* model;
        const char* os;
    };
    // The model falls back to browser and major version where the agent names no device. Edge's
    // agent also contains Chrome/ and Safari/, and Chrome's contains Safari/, so the most specific
    // token has to win. Safari's number comes from Version/17.4, not Safari/605.1.15. "SM-S911B
    // Build/TP1A.220624.014" is cut before Build, and the underscores of 17_4_1 become dots.
    const Case cases[] = {
        {"Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/124.0.0.0 Mobile Safari/537.36",
         "Pixel 7", "Android 14"},
        // A phone browser that keeps the model to itself.
        {"Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/125.0.0.0 Mobile Safari/537.36",
         "Chrome 125", "Android 10"},
        {"Mozilla/5.0 (Linux; Android 13; SM-S911B Build/TP1A.220624.014) AppleWebKit/537.36 "
         "(KHTML, like Gecko) SamsungBrowser/23.0 Chrome/115.0.0.0 Mobile Safari/537.36",
         "SM-S911B", "Android 13"},
        {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_4_1 like Mac OS X) AppleWebKit/605.1.15 "
         "(KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1",
         "iPhone", "iOS 17.4.1"},
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/156.0.0.0 Safari/537.36",
         "Chrome 156", "Linux x86_64"},
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/124.0.0.0 Safari/537.36 Edg/124.0.2478.51",
         "Edge 124", "Windows NT 10.0"},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
         "Gecko) Version/17.4 Safari/605.1.15",
         "Safari 17", "Mac OS X 10.15.7"},
        {"Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0",
         "Firefox 125", "Linux x86_64"},
        {"Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/124.0.0.0 Safari/537.36",
         "Chrome 124", "ChromeOS"},
        {"", "Browser", "Unknown"},
        {"curl/8.0", "Browser", "Unknown"},
    };
    for (const Case& c : cases) {
        const UserAgentFacts facts = UserAgent::Parse(c.userAgent);
        EXPECT_EQ(facts.model, c.model) << c.userAgent;
        EXPECT_EQ(facts.operatingSystem, c.os) << c.userAgent;
    }
}

}  // namespace
}  // namespace device
