// The game's sound around the frame loop and in the real binary: held until the first
// frame is on the screen, paused while the window is hidden, reported by `dump`, and a
// windowed game on a machine without a sound device that plays on silently.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "GameLoop.h"
#include "ScriptRunner.h"
#include "audio/AudioTestSupport.h"
#include "platform/audio/AudioPause.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/video/Renderer.h"
#include "platform/video/Window.h"
#include "services/SceneMusic.h"
#include "services/Sounds.h"

namespace {

using app_test::RunOrderup;
using app_test::RunResult;
using app_test::TempDir;
using audio::RecordingAudio;
using Call = RecordingAudio::Call;
using Events = std::vector<RecordingAudio::Event>;
using nlohmann::json;

// A window whose events the test lays out poll by poll, and which notes what the sound
// was doing when each frame reached the screen.
class ScriptedWindow final : public video::Window, public video::Renderer {
  public:
    std::map<int, std::vector<video::InputKind>> eventsAtPoll;  // poll number, from 1
    std::function<void()> atPresent;
    std::function<void(int poll)> afterPoll;

    int Width() const override { return 540; }
    int Height() const override { return 960; }
    void BeginFrame(video::RGBA) override {}
    void DrawSprite(const video::SpriteDraw&) override {}
    void DrawText(const video::TextDraw&) override {}
    void EndFrame() override {
        if (atPresent) atPresent();
    }
    bool Screenshot(const std::string&, std::string&) override { return false; }
    void PollEvents(std::vector<video::InputEvent>& out) override {
        ++polls_;
        for (video::InputKind kind : eventsAtPoll[polls_]) out.push_back({kind});
        if (afterPoll) afterPoll(polls_);
    }
    void WaitEvents(int) override {}
    bool IsHeadless() const override { return false; }

  private:
    int polls_ = 0;
};

// A windowed run of one screen whose music is "musicStart", started the way the app
// starts it: the sound held before the screen is built, the loop to release it.
class WindowedLoop : public ::testing::Test {
  protected:
    WindowedLoop() {
        core::Log::SetConsole(false);
        engine::EngineConfig config;
        config.services.audio = &sound;
        world = std::make_unique<engine::Engine>(config);
        world->RegisterScene(0,
                             [](engine::Engine& e) { services::SceneMusic::Add(e, "musicStart"); });
        sound.Pause();
        world->LoadSceneNow(0);
    }
    ~WindowedLoop() override { core::Log::SetConsole(true); }

    int Run(const std::string& text) {
        app::Script script;
        std::string error;
        EXPECT_TRUE(app::ScriptRunner::Parse(text, "loop.txt", script, error)) << error;
        std::ostringstream out;
        app::ScriptRunner runner(std::move(script), *world, window, window, nullptr, out);
        app::LoopOptions options;
        options.soundHeldUntilFirstFrame = true;
        app::GameLoop loop(*world, window, window, options, &runner);
        return loop.Run();
    }

    RecordingAudio sound;
    std::unique_ptr<engine::Engine> world;
    ScriptedWindow window;
};

TEST_F(WindowedLoop, TheScenesMusicWaitsUntilTheFirstFrameIsOnTheScreen) {
    Events atFirstFrame;
    bool presented = false;
    window.atPresent = [&] {
        if (!presented) atFirstFrame = sound.events;
        presented = true;
    };
    EXPECT_EQ(sound.WantedMusic(), "musicStart");
    ASSERT_EQ(Run("quit\n"), 0);
    ASSERT_TRUE(presented);
    EXPECT_EQ(atFirstFrame, (Events{{Call::Pause}})) << "the backend heard of music too early";
    EXPECT_EQ(sound.events, (Events{{Call::Pause},
                                    {Call::Resume},
                                    {Call::Music, "musicStart", RecordingAudio::kAfterPauseFade}}));
    EXPECT_FALSE(sound.Paused());
}

TEST_F(WindowedLoop, AHiddenWindowIsSilentUntilShownAndStaysSilentWhileAnAdHoldsTheSound) {
    using video::InputKind;
    window.eventsAtPoll = {{1, {InputKind::Hidden}}, {3, {InputKind::Shown}}};
    std::vector<bool> pausedAfterPoll;
    window.afterPoll = [&](int) { pausedAfterPoll.push_back(sound.Paused()); };
    ASSERT_EQ(Run("quit\n"), 0);
    // Each poll is seen before the loop has acted on its events.
    EXPECT_EQ(pausedAfterPoll, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(sound.events, (Events{{Call::Pause},
                                    {Call::Resume},
                                    {Call::Music, "musicStart", RecordingAudio::kAfterPauseFade},
                                    {Call::Pause},
                                    {Call::Resume}}));

    // Hidden during an ad: shown again, the game stays quiet until the ad goes.
    sound.events.clear();
    audio::AudioPause ad(&sound);
    ScriptedWindow again;
    again.eventsAtPoll = {{1, {InputKind::Hidden}}, {2, {InputKind::Shown}}};
    app::Script script;
    std::string error;
    ASSERT_TRUE(app::ScriptRunner::Parse("quit\n", "loop.txt", script, error)) << error;
    std::ostringstream out;
    app::ScriptRunner runner(std::move(script), *world, again, again, nullptr, out);
    app::GameLoop loop(*world, again, again, {}, &runner);
    ASSERT_EQ(loop.Run(), 0);
    EXPECT_TRUE(sound.Paused());
    ad.Release();
    EXPECT_FALSE(sound.Paused());
    EXPECT_EQ(sound.events, (Events{{Call::Pause}, {Call::Resume}}))
        << "the output paused and resumed once, for the ad";
}

std::vector<json> Dumps(const RunResult& r) {
    std::vector<json> dumps;
    for (const std::string& line : r.OutLines())
        if (!line.empty() && line[0] == '{') dumps.push_back(json::parse(line));
    return dumps;
}

int Lines(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

TEST(OrderupSound, DumpReportsTheLoopPlayingAndTheEffectsHeardSinceThePreviousDump) {
    TempDir dir;
    const RunResult r = RunOrderup(
        dir, {"--headless", "--data-dir", dir.File("data"), "--script",
              dir.Write("sound.txt",
                        "wait 0.5\ndump\ntap ShowSettingsPanel\ntap HideSettingsPanel\ndump\n"
                        "tap LevelNextStart\nwait 2.5\nautoplay 2\ndump\ndump\n")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 4u) << r.out;
    const json expected[] = {
        {{"music", "musicStart"}, {"played", json::array()}},
        {{"music", "musicStart"}, {"played", {"button", "button"}}},
        {{"music", "musicLevel"}, {"played", {"button", "ingredientPlaced", "ingredientPlaced"}}},
        {{"music", "musicLevel"}, {"played", json::array()}},
    };
    for (size_t i = 0; i < dumps.size(); ++i) EXPECT_EQ(dumps[i]["audio"], expected[i]) << i;
    EXPECT_EQ(dumps[1]["prefs"].count("SoundOn"), 0u) << "only a switch turned over is stored";
}

// Windowed runs under the offscreen video driver; the software GL driver behind it
// leaves allocations in libraries it unloads before exit, which a sanitizer build would
// count as ours.
const std::string kOffscreen = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 ";

TEST(OrderupSound, WithoutASoundDeviceAWindowedGamePlaysOnSilentWithOneInfoLine) {
    TempDir dir;
    const RunResult r =
        RunOrderup(dir,
                   {"--data-dir", dir.File("data"), "--script",
                    dir.Write("silent.txt",
                              "wait 0.3\ntap ShowSettingsPanel\ntap MusicToggle\ntap MusicToggle\n"
                              "tap HideSettingsPanel\ndump\nquit\n")},
                   kOffscreen + "SDL_AUDIODRIVER=no-such-audio-driver");
    ASSERT_EQ(r.status, 0) << r.err;
    // The line is in the log file; the terminal keeps to warnings and errors, of which
    // there are none.
    const std::string log = app_test::ReadFile(dir.File("data/orderup.log"));
    EXPECT_EQ(Lines(log, "no sound device"), 1) << log;
    EXPECT_EQ(Lines(r.err, "no sound device"), 0) << r.err;
    EXPECT_EQ(Lines(r.err, "[error]"), 0) << r.err;
    EXPECT_EQ(Lines(r.err, "[warning] audio"), 0) << r.err;
    const std::vector<json> dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 1u) << r.out;
    EXPECT_EQ(dumps[0]["audio"]["music"], "musicStart");
    EXPECT_EQ(dumps[0]["audio"]["played"], json({"button", "button", "button", "button"}));
}

// The game mixes its sounds itself on SDL's device, so no mixing library with its
// decoders is ever mapped; the dynamic loader says what it maps.
TEST(OrderupSound, AWindowedGameOpensItsDeviceOnceTheWindowShowsAndNeverWithAudioNo) {
    struct Case {
        const char* audio;
        int deviceLines;
    };
    for (const Case c : {Case{"yes", 1}, Case{"no", 0}}) {
        SCOPED_TRACE(c.audio);
        TempDir dir;
        const RunResult r =
            RunOrderup(dir,
                       {"--data-dir", dir.File("data"), "--audio", c.audio, "--script",
                        dir.Write("device.txt", "wait 0.2\ntap ShowSettingsPanel\nquit\n")},
                       kOffscreen + "SDL_AUDIODRIVER=dummy LD_DEBUG=files");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string log = app_test::ReadFile(dir.File("data/orderup.log"));
        EXPECT_EQ(Lines(log, "audio: dummy device open"), c.deviceLines) << log;
        if (c.deviceLines) {
            EXPECT_LT(log.find("video: the first frame is on the screen"),
                      log.find("audio: dummy device open"))
                << "the device opened before the first frame";
        }
        EXPECT_EQ(r.err.find("file=libSDL2_mixer"), std::string::npos)
            << "a mixing library was loaded";
    }
}

}  // namespace
