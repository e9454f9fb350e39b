// The example scripts shipped in examples/ and named in docs/automation.md, run as a newcomer
// would run them: each must finish with status 0 and show what its comment promises.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "video/VideoTestSupport.h"

namespace {

using app_test::ReadFile;
using app_test::RunOrderup;
using app_test::RunResult;
using app_test::TempDir;
using nlohmann::json;

std::string Example(const std::string& name) {
    return std::string(ORDERUP_SOURCE_DIR) + "/examples/" + name;
}

json LastDump(const RunResult& r) {
    json last;
    for (const std::string& line : r.OutLines())
        if (!line.empty() && line[0] == '{') last = json::parse(line);
    return last;
}

int Occurrences(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

struct HeadlessExample {
    const char* name;
    int scene;
    float coins;
    bool levelOver;
    int vibrations;
};

TEST(Examples, HeadlessScriptsFinishWithWhatTheirCommentSays) {
    const std::vector<HeadlessExample> examples{
        // 35 starting coins + 7.5 for the first level; the next order has just started.
        {"play-level.txt", 1, 42.5f, false, 0},
        // + 7.5 for the second order, mistake or not.
        {"mistake.txt", 1, 50.0f, true, 1},
    };
    for (const HeadlessExample& e : examples) {
        SCOPED_TRACE(e.name);
        TempDir dir;
        const RunResult r = RunOrderup(
            dir, {"--headless", "--data-dir", dir.File("data"), "--script", Example(e.name)});
        ASSERT_EQ(r.status, 0) << r.err;
        const json dump = LastDump(r);
        ASSERT_TRUE(dump.is_object()) << r.out;
        EXPECT_EQ(dump["scene"], e.scene);
        EXPECT_EQ(dump["coins"].get<float>(), e.coins);
        EXPECT_EQ(dump["levelOver"], e.levelOver);
        EXPECT_EQ(dump["prefs"]["TUTORIAL"], 1) << "the first order finishes the tutorial";
        EXPECT_EQ(Occurrences(ReadFile(dir.File("data/orderup.log")), "Handheld -> Vibrate"),
                  e.vibrations);
    }
}

TEST(Examples, TheScreenshotScriptWritesItsThreePictures) {
    TempDir dir;
    const RunResult r =
        RunOrderup(dir,
                   {"--window", "540x960", "--data-dir", dir.File("data"), "--script",
                    Example("screenshots.txt")},
                   // The software GL driver behind the offscreen window leaves allocations in
                   // libraries it unloads before exit; a sanitizer build would count them as ours.
                   "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* picture : {"start.png", "level.png", "order-up.png"}) {
        video::test::Image png(dir.File(picture));
        ASSERT_TRUE(png.Loaded()) << picture;
        EXPECT_EQ(png.Width(), 540) << picture;
        EXPECT_EQ(png.Height(), 960) << picture;
    }
}

}  // namespace
