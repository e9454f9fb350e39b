// Automation scripts against a running engine, through the headless loop: how long
// commands last, that taps and drags take the finger's path (so covered buttons stay
// untouched), what a dump shows, and how failures are reported.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "AppTestSupport.h"
#include "GameLoop.h"
#include "ScriptRunner.h"
#include "platform/core/Log.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/null/NullWindow.h"

namespace {

using engine::Node;
using engine::RectTransform;

// A screen with buttons: A/OK and Panel/OK share a name, Covered lies under a
// catching image, Hidden is inactive, Flat has no size; a scroll view to drag.
struct Screen {
    // The listeners count into these through references, so a Screen has to stay at its address
    // while a scene built from it is loaded. Hidden and Flat share the last counter.
    int okA = 0, okPanel = 0, covered = 0, unused = 0;
    engine::Vec2 dragBegin, dragEnd;
    int drags = 0;

    // The offset counts from the parent's centre. On the 1080 x 1920 canvas, {-300, 600} puts a
    // button's centre at (240, 1560).
    Node& AddButton(Node& parent, const std::string& name, engine::Vec2 at, int& clicks) {
        Node& n = parent.AddChild(name);
        n.AddComponent<RectTransform>().Place({0.5f, 0.5f}, at, {200, 100});
        n.AddComponent<engine::Image>();
        n.AddComponent<engine::Button>().AddListener([&clicks] { ++clicks; });
        return n;
    }

    // Runs anew at each load of a scene registered with it. Child order matters: what is added
    // later is drawn later, and so lies on top for taps.
    void Build(engine::Engine& e) {
        Node& canvas = e.CreateNode("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<RectTransform>();
        Node& a = canvas.AddChild("A");
        a.AddComponent<RectTransform>().Stretch();
        AddButton(a, "OK", {-300, 600}, okA);
        // Panel spans the canvas above A, but it has no image of its own to catch a tap, so A/OK
        // can still be clicked.
        Node& panel = canvas.AddChild("Panel");
        panel.AddComponent<RectTransform>().Stretch();
        AddButton(panel, "OK", {300, 600}, okPanel);
        AddButton(canvas, "Covered", {0, 300}, covered);
        // Covered spans x 440..640, y 1210..1310; the cover spans x 340..740, y 1110..1410 and
        // comes after it, so no part of the button is left open.
        Node& cover = canvas.AddChild("Cover");
        cover.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 300}, {400, 300});
        cover.AddComponent<engine::Image>();
        AddButton(canvas, "Hidden", {0, 0}, unused).SetActive(false);
        // Stays active, so that a tap on it fails for its missing size and not for being inactive.
        Node& flat = AddButton(canvas, "Flat", {0, -100}, unused);
        flat.rectTransform()->sizeDelta = {0, 0};
        Node& view = canvas.AddChild("Scroll");
        view.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, -500}, {800, 400});
        view.AddComponent<engine::Image>();
        auto& scroll = view.AddComponent<engine::ScrollRect>();
        // When a drag begins the finger has already moved; taking that movement off the position
        // gives back where it was pressed.
        scroll.onBeginDrag = [this](const engine::DragEvent& d) {
            dragBegin = d.position - d.delta;
        };
        scroll.onDrag = [this](const engine::DragEvent&) { ++drags; };
        scroll.onEndDrag = [this](const engine::DragEvent& d) { dragEnd = d.position; };
        // Has no button, which lets a script tap something that counts no click.
        Node& label = canvas.AddChild("Title");
        label.AddComponent<RectTransform>().Place({0.5f, 1}, {0, -100}, {600, 100});
        label.AddComponent<engine::Text>().text = "Hello";
    }
};

// A test may call Run several times: the engine, its scene, the counters and the output carry over
// from call to call, while the script, its runner and the loop are new each time.
class ScriptRun : public ::testing::Test {
  protected:
    ScriptRun() {
        // The console setting belongs to the whole process, so the destructor has to turn it back
        // on for the tests that follow.
        core::Log::SetConsole(false);
        engine_ = std::make_unique<engine::Engine>();
        engine_->RegisterScene(0, [this](engine::Engine& e) { screen.Build(e); });
        engine_->LoadSceneNow(0);
    }
    ~ScriptRun() override { core::Log::SetConsole(true); }

    // Runs the script headless; the exit status, with error and output kept.
    int Run(const std::string& text, double step = 1.0 / 60.0,
            const storage::PreferenceStore* prefs = nullptr) {
        app::Script script;
        // A script that doesn't parse fails the test here and runs no frame. ASSERT_* can't be
        // used, since it returns without a value; -1 is a status that no test expects.
        if (!app::ScriptRunner::Parse(text, "test.txt", script, error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        // The runner keeps to this call's locals, and the loop below holds a pointer to it. Being
        // declared first, it outlives the loop.
        app::ScriptRunner runner(std::move(script), *engine_, window, renderer, prefs, out);
        app::LoopOptions options;
        options.headless = true;
        // Engine time moves on by this much a frame, whatever the real clock says, so frame counts
        // come out the same on every machine.
        options.step = step;
        app::GameLoop loop(*engine_, window, renderer, options, &runner);
        const int status = loop.Run();
        // Replaces the error of an earlier Run, so a test has to check one failure before it
        // starts the next script.
        error = loop.ScriptError();
        frames = loop.FramesRun();
        return status;
    }

    // Declared before the engine and so destroyed after it: the scene's callbacks point into this
    // object.
    Screen screen;
    std::unique_ptr<engine::Engine> engine_;
    video::NullWindow window;
    video::NullRenderer renderer;
    std::ostringstream out;
    std::string error;
    unsigned long long frames = 0;
};

// A script, the seconds one frame lasts, and the frames the whole run must take.
struct Duration {
    const char* script;
    double step;
    unsigned long long frames;
};

// ScriptRun already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScriptDurations : public ScriptRun, public ::testing::WithParamInterface<Duration> {};

TEST_P(ScriptDurations, CommandsRunWholeFramesAtTheStep) {
    const Duration& d = GetParam();
    EXPECT_EQ(Run(d.script, d.step), 0) << error;
    EXPECT_EQ(frames, d.frames);
    // The tolerance is for rounding, as a step such as 1/60 has no exact double.
    EXPECT_NEAR(engine_->Time(), static_cast<double>(d.frames) * d.step, 1e-9);
}

// Commands add up: a tap takes one frame and 0.2 s at 0.1 s a frame takes two, three in all. In
// the last case quit adds no frame to the three of its wait, and the 100 s are never started.
// There 0.3 / 0.1 comes out just under 3 in doubles, yet the run must take three whole frames.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptDurations,
                         ::testing::Values(Duration{"wait 1\n", 1.0 / 60.0, 60},  //
                                           Duration{"wait 0.5\n", 0.1, 5},        //
                                           Duration{"wait 0\n", 1.0 / 60.0, 1},   // still one frame
                                           Duration{"dump\ndump\n", 0.1, 2},      // one frame each
                                           Duration{"tap Title\nwait 0.2\n", 0.1, 3},
                                           Duration{"wait 0.3\nquit\nwait 100\n", 0.1, 3}));

TEST_F(ScriptRun, TapClicksTheButtonOfThatNameAndParent) {
    // Both taps on Panel/OK count although they follow each other at one spot, because the click
    // between them changes no scene.
    EXPECT_EQ(Run("tap OK\ntap Panel/OK\ntap Panel/OK\n"), 0) << error;
    EXPECT_EQ(screen.okA, 1);  // the first in drawing order
    EXPECT_EQ(screen.okPanel, 2);
}

TEST_F(ScriptRun, TapOnACoveredButtonReachesTheCoverInstead) {
    // A tap is aimed at a place, not delivered to the node: the command succeeds even when
    // something else catches it.
    EXPECT_EQ(Run("tap Covered\n"), 0) << error;
    EXPECT_EQ(screen.covered, 0);
    engine_->Find("Cover")->SetActive(false);
    EXPECT_EQ(Run("tap Covered\n"), 0) << error;
    EXPECT_EQ(screen.covered, 1);
}

// Headless frames are never drawn, so taps must find their target in the live scene
// rather than in a list of draws: here the cover goes away during the run and the
// next tap reaches the button that was under it.
TEST_F(ScriptRun, HeadlessTapsHitTheSceneAsItIsWithNothingDrawn) {
    // The pointer stays good inside the listener because this test loads no other scene.
    Node* cover = engine_->Find("Cover");
    engine_->Find("Canvas")->Find("A/OK")->GetComponent<engine::Button>()->AddListener(
        [cover] { cover->SetActive(false); });
    // The first tap meets the cover, the second hides it, and the third gets through. A count of 1
    // for Covered therefore shows both that the first was caught and that the third was not.
    EXPECT_EQ(Run("tap Covered\ntap OK\ntap Covered\ndrag Scroll -300 40 0.2\n", 0.1), 0) << error;
    EXPECT_EQ(screen.okA, 1);
    EXPECT_EQ(screen.covered, 1);
    EXPECT_GT(screen.drags, 0);
    EXPECT_EQ(renderer.Frames(), 0);
    EXPECT_EQ(renderer.TotalSpriteDraws() + renderer.TotalTextDraws(), 0);
}

// A press at the spot of a click that changed the scene, a moment later, would be taken
// for the rest of a double click: a script's tap there waits the moment out and then
// clicks, while a tap elsewhere goes at once.
TEST_F(ScriptRun, ATapRightAfterAClickThatChangedTheSceneWaitsAtTheSameSpotOnly) {
    struct Case {
        const char* script;
        int okA, okPanel;
        unsigned long long frames;
    };
    // At 1/60 s a frame, 32 frames hold the first tap, the 30 frames of half a second, and the
    // second tap. The other case needs just one frame for each tap.
    const Case cases[] = {
        {"tap A/OK\ntap A/OK\n", 2, 0, 32},  // the second waits for 0.5 s after the first press
        {"tap A/OK\ntap Panel/OK\n", 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Assigning in place clears the counters but keeps the object's address, which the
        // listeners of the loaded scene still refer to.
        screen = Screen{};
        // Scene 1 has the same layout and counts into the same Screen, so a second click on A/OK
        // after the change brings okA to 2.
        engine_->RegisterScene(1, [this](engine::Engine& e) { screen.Build(e); });
        engine_->Advance(1);  // the last case's clicks are long past
        // The case before left scene 1 loaded. A fresh scene 0 also means a fresh button, so the
        // listener below is added once and not on top of an old one.
        engine_->LoadSceneNow(0);
        engine_->Find("Canvas")->Find("A/OK")->GetComponent<engine::Button>()->AddListener(
            [this] { engine_->LoadScene(1); });
        EXPECT_EQ(Run(c.script), 0) << error;
        EXPECT_EQ(engine_->ActiveSceneIndex(), 1);
        EXPECT_EQ(screen.okA, c.okA);
        EXPECT_EQ(screen.okPanel, c.okPanel);
        EXPECT_EQ(frames, c.frames);
    }
}

// The node to tap, and a piece of the reason the error must give.
struct TapFailure {
    const char* target;
    const char* says;
};

class ScriptTapFailures : public ScriptRun, public ::testing::WithParamInterface<TapFailure> {};

TEST_P(ScriptTapFailures, StopTheRunNamingTheLine) {
    const TapFailure& c = GetParam();
    EXPECT_EQ(Run(std::string("wait 0.1\ntap ") + c.target + "\ntap OK\n"), 1);
    EXPECT_NE(error.find("test.txt:2: tap " + std::string(c.target)), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(screen.okA, 0);  // nothing after the failing line runs
}

// The last case names a node that does exist, but directly under Canvas: a parent in the target
// has to match too.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptTapFailures,
                         ::testing::Values(TapFailure{"Nowhere", "no node \"Nowhere\" in scene 0"},
                                           TapFailure{"Hidden", "inactive"},
                                           TapFailure{"Flat", "no size"},
                                           TapFailure{"A/Covered", "no node \"A/Covered\""}));

// A 900 KB name used to come back twice, whole, in the error; raw control bytes reached
// the terminal and the log.
TEST_F(ScriptRun, AFailingLineIsShownCutShortAndPrintable) {
    const std::string huge(900'000, 'x');
    EXPECT_EQ(Run("wait 0.1\ntap " + huge + "\n"), 1);
    // The line is cut at 120 characters, "tap " and 116 of the name, and the name alone at 60; the
    // counts give the full lengths, 4 + 900000 for the line. Comparing rfind from position 0 with
    // 0 tests for a prefix.
    EXPECT_EQ(error.rfind("script test.txt:2: tap " + std::string(116, 'x') +
                              "... (900004 characters): no node \"" + std::string(60, 'x') +
                              "...\" (900000 characters) in scene 0",
                          0),
              0u)
        << error.substr(0, 400);

    // A hex escape in a C++ literal takes in all hex digits that follow, so the character after
    // \x1b must not be one; here the bracket ends it.
    EXPECT_EQ(Run("tap Now\x1b[2Jhere\x7f\n"), 1);
    EXPECT_NE(error.find("test.txt:1: tap Now\\x1b[2Jhere\\x7f: no node \"Now\\x1b[2Jhere\\x7f\""),
              std::string::npos)
        << error;
}

TEST_F(ScriptRun, DragPressesAtTheCentreMovesOverTheTimeAndReleasesAtTheEnd) {
    EXPECT_EQ(Run("drag Scroll -300 40 0.5\n", 0.1), 0) << error;
    // The canvas centre is (540, 960) and the view sits 500 below it. The drag then ends at (240,
    // 500).
    const engine::Vec2 centre{540, 460};  // the view's centre on the canvas
    EXPECT_NEAR(screen.dragBegin.x, centre.x, 0.01);
    EXPECT_NEAR(screen.dragBegin.y, centre.y, 0.01);
    EXPECT_NEAR(screen.dragEnd.x, centre.x - 300, 0.01);
    EXPECT_NEAR(screen.dragEnd.y, centre.y + 40, 0.01);
    EXPECT_EQ(frames, 6u);  // the press, then five frames of movement
    // The press alone is no drag event; each of the five moving frames gives one.
    EXPECT_EQ(screen.drags, 5);
}

TEST_F(ScriptRun, AClosedOutputIsSaidOnceAndTheScriptGoesOn) {
    // With the bit set, every later write to the stream fails, so no real pipe has to be closed.
    out.setstate(std::ios::badbit);  // what a reader that went away leaves
    core::LogCapture log;
    EXPECT_EQ(Run("dump\nwait 0.5\ndump\ntap OK\nquit\n"), 0) << error;
    // Two dumps are lost but one warning is logged, and it names the line of the first.
    EXPECT_EQ(log.Count(core::LogLevel::Warning), 1);
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Warning,
                               "script test.txt:1: the standard output is closed; this dump and "
                               "the later ones are lost, the script goes on"));
    EXPECT_EQ(screen.okA, 1) << "the commands after it ran";
}

TEST_F(ScriptRun, DumpListsManyStoredKeysEachOnceInKeyOrder) {
    storage::MemoryPreferenceStore prefs;
    constexpr int kKeys = 5000;
    // Stored from the highest number down, so sorted output can't simply be the order of
    // insertion.
    for (int i = kKeys - 1; i >= 0; --i) {
        if (i % 2)
            prefs.SetInt("k" + std::to_string(i), i);
        else
            prefs.SetString("k" + std::to_string(i), std::to_string(i));
    }
    ASSERT_EQ(Run("dump\n", 1.0 / 60.0, &prefs), 0) << error;
    // The ordered type keeps the keys as they stand in the text; plain json would sort them itself
    // and hide a wrong order.
    const nlohmann::ordered_json d = nlohmann::ordered_json::parse(out.str());
    const nlohmann::ordered_json& stored = d["prefs"];
    ASSERT_EQ(stored.size(), static_cast<size_t>(kKeys));
    // Starts empty, which is less than any key. The order is that of strings: k10 comes before k2.
    std::string previous;
    for (const auto& [key, value] : stored.items()) {
        EXPECT_LT(previous, key);
        previous = key;
        const int n = std::stoi(key.substr(1));
        // Odd keys were stored as integers and even ones as strings, and the dump must keep the
        // type: 7 for k7, but "8" for k8.
        if (n % 2)
            EXPECT_EQ(value, n) << key;
        else
            EXPECT_EQ(value, std::to_string(n)) << key;
    }
}

TEST_F(ScriptRun, DumpShowsSceneTreeTextsAndEveryPreference) {
    // Declared before the store, so that the store is destroyed first, while the directory object
    // still exists.
    app_test::TempDir dir;
    std::unique_ptr<storage::PreferenceStore> prefs =
        storage::SqlitePreferenceStore::Open(dir.Path());
    ASSERT_TRUE(prefs);
    prefs->SetInt("TUTORIAL", 1);
    prefs->SetString("DomainId", "abc");
    // A script tells pictures apart by their sprite.
    engine_->Find("Panel")->Find("OK")->GetComponent<engine::Image>()->sprite = {"UI/coin", ""};
    // A node that is switched off must still be listed, with its children, marked as not active.
    engine_->Find("Panel")->SetActive(false);
    ASSERT_EQ(Run("dump\n", 1.0 / 60.0, prefs.get()), 0) << error;

    const std::string text = out.str();
    ASSERT_FALSE(text.empty());
    // The first line break being the last character means there is exactly one, at the end.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
    const nlohmann::json d = nlohmann::json::parse(text);
    EXPECT_EQ(d["scene"], 0);
    EXPECT_EQ(d["levelOver"], false);
    EXPECT_EQ(d["prefs"], (nlohmann::json{{"DomainId", "abc"}, {"TUTORIAL", 1}}));
    ASSERT_EQ(d["tree"].size(), 1u);
    const nlohmann::json& canvas = d["tree"][0];
    EXPECT_EQ(canvas["name"], "Canvas");
    EXPECT_FALSE(canvas.contains("text"));
    EXPECT_FALSE(canvas.contains("sprite")) << "no image, no sprite";
    // The checks in the loop run only for children that turn up; these flags make a missing one
    // fail the test.
    bool sawPanel = false, sawTitle = false;
    for (const auto& child : canvas["children"]) {
        if (child["name"] == "Panel") {
            sawPanel = true;
            EXPECT_EQ(child["active"], false);
            EXPECT_EQ(child["children"][0]["name"], "OK");
            EXPECT_EQ(child["children"][0]["sprite"], "UI/coin");
        }
        if (child["name"] == "Title") {
            sawTitle = true;
            EXPECT_EQ(child["text"], "Hello");
        }
    }
    EXPECT_TRUE(sawPanel);
    EXPECT_TRUE(sawTitle);
}

TEST_F(ScriptRun, ScreenshotWithoutAWindowFailsWithTheRenderersReason) {
    EXPECT_EQ(Run("screenshot shot.png\n"), 1);
    EXPECT_NE(error.find("test.txt:1: screenshot shot.png"), std::string::npos) << error;
    EXPECT_NE(error.find("screenshots need a window"), std::string::npos) << error;
}

TEST_F(ScriptRun, AutoplayAndMistakeNeedALevel) {
    EXPECT_EQ(Run("autoplay\n"), 1);
    EXPECT_NE(error.find("test.txt:1: autoplay: no level is being played"), std::string::npos)
        << error;
    // Line numbers start again at 1, as this is a script of its own.
    EXPECT_EQ(Run("mistake\n"), 1);
    EXPECT_NE(error.find("test.txt:1: mistake: no level is being played"), std::string::npos)
        << error;
}

// Stands in for a component that takes a native plug-in's messages.
class PluginReceiver final : public engine::ComponentOf<PluginReceiver> {
  public:
    // Not owned; it must be set before the first message arrives, since OnReward writes through
    // it.
    std::vector<std::string>* heard = nullptr;
    void OnReward(const std::string& text) { heard->push_back(text); }
    const engine::MethodTable* Methods() const override {
        // Static, so the table is built once and the pointer handed out stays good after the call.
        static const auto table =
            engine::MethodTableOf<PluginReceiver>().Add("OnReward", &PluginReceiver::OnReward);
        return &table;
    }
};

TEST_F(ScriptRun, MessageCallsTheMethodByNameWithTheRestOfTheLine) {
    std::vector<std::string> heard;
    // A node kept across scenes, like the singletons that take the plug-in's messages.
    engine::Node& kept = engine_->CreateNode("Ads");
    kept.AddComponent<PluginReceiver>().heard = &heard;
    engine_->DontDestroyOnLoad(kept);

    // All that follows the method's name arrives as one string, spaces included; with nothing
    // after it, the method still runs and gets an empty string.
    EXPECT_EQ(Run("message Ads OnReward 25 gold coins\nmessage Ads OnReward\n"), 0) << error;
    EXPECT_EQ(heard, (std::vector<std::string>{"25 gold coins", ""}));

    EXPECT_EQ(Run("wait 0.1\nmessage Nobody OnReward 1\n"), 1);
    EXPECT_NE(error.find("test.txt:2: message Nobody OnReward 1: no active node \"Nobody\""),
              std::string::npos)
        << error;
    // One letter too many: the node is found, but method names must match in full.
    EXPECT_EQ(Run("message Ads OnRewards 1\n"), 1);
    EXPECT_NE(error.find("no component of \"Ads\" takes the message \"OnRewards\""),
              std::string::npos)
        << error;
    // Neither failed message reached the receiver.
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
