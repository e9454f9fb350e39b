// What the player hears while playing: the effects of a level in the order of the taps,
// the last seconds' ticking, the music of each scene and its pause during an ad, and the
// settings' switches, kept across launches, silencing what they name.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "game/GameFixture.h"
#include "progress/PrefKeys.h"
#include "services/Sounds.h"

namespace game_test {
namespace {

using audio::RecordingAudio;
using progress::PrefKeys;
using services::Sounds;
using Call = RecordingAudio::Call;
using Strings = std::vector<std::string>;

// Level screen 2: a burger of four parts and a yellow drink; tomato is not in it.
const Strings kLevel2 = {"bun bottom", "patty", "lettuce", "bun top", "drink yellow"};

class SoundTest : public GameTest {
  protected:
    RecordingAudio& audio() { return game.Audio(); }
    // The effects heard from `from` on (an index into the record).
    Strings EffectsSince(size_t from) {
        const Strings& all = audio().effects;
        return Strings(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    }
    size_t Count(Call call, const std::string& name) {
        size_t n = 0;
        for (const auto& e : audio().events) n += e.call == call && e.name == name;
        return n;
    }
    void Finish(const Strings& taps) {
        for (const std::string& name : taps) game.TapIngredient(name);
    }
    engine::Node& Named(const std::string& name) {
        engine::Node* node = game.World().Find(name);
        if (!node) ADD_FAILURE() << "no active node " << name;
        return *node;
    }
};

TEST_F(SoundTest, AScriptedLevelPlaysEachTapsSoundInOrderAndTheCoinsWhenTheCardOpens) {
    game.Load(2);
    const size_t before = audio().effects.size();
    game.TapIngredient("bun bottom");
    game.TapIngredient("patty");
    game.TapIngredient("tomato");  // a mistake: the burger comes apart
    Finish(kLevel2);
    EXPECT_EQ(EffectsSince(before),
              (Strings{"ingredientPlaced", "ingredientPlaced", "mistake", "ingredientPlaced",
                       "ingredientPlaced", "ingredientPlaced", "ingredientPlaced", "sidePlaced",
                       "orderComplete"}))
        << "an ingredient button makes no button click of its own";
    EXPECT_EQ(game.Device().vibrations, 1);

    const size_t atWin = audio().effects.size();
    game.Wait(2.5 - kFrame);
    EXPECT_EQ(EffectsSince(atWin), Strings{}) << "the coins arrive with the card, not before";
    game.Wait(kFrame);
    EXPECT_TRUE(game.Ui().complete.panel->ActiveSelf());
    EXPECT_EQ(EffectsSince(atWin), Strings{"coinTick"});

    // Taps after the win change nothing (the card's first star chimes meanwhile), and a
    // result button clicks.
    game.TapIngredient("tomato");
    game.Wait(0.4);
    game.Tap(*game.Ui().complete.panel->FindDeep("LevelRestart"));
    EXPECT_EQ(EffectsSince(atWin), (Strings{"coinTick", "starFill", "button"}));
}

// Tick k of the timer falls 0.1 s x k after the level screen starts; the 301st empties it.
TEST_F(SoundTest, TheLastSecondsTickOnceFromFiveSecondsLeftUntilTimesUp) {
    game.Load(2);
    const double start = game.World().Time();
    double tickingAt = -1, upAt = -1;
    while (game.World().Time() < start + 31 && upAt < 0) {
        game.World().Frame(kFrame);
        const Strings& heard = audio().effects;
        if (tickingAt < 0 && !heard.empty() && heard.back() == Sounds::kTimeLow)
            tickingAt = game.World().Time() - start;
        if (!heard.empty() && heard.back() == Sounds::kTimesUp) upAt = game.World().Time() - start;
    }
    // Both fall on the first frame at or after their tick.
    EXPECT_GE(tickingAt, 25.1 - 1e-6);
    EXPECT_LT(tickingAt, 25.1 + kFrame);
    EXPECT_GE(upAt, 30.1 - 1e-6);
    EXPECT_LT(upAt, 30.1 + kFrame);
    EXPECT_NEAR(upAt - tickingAt, Sounds::kTimeLowSeconds, kFrame) << "five seconds of ticking";
    EXPECT_EQ(Count(Call::Effect, Sounds::kTimeLow), 1u) << "started once";
    for (const auto& e : audio().events) {
        if (e.call == Call::Effect && e.name == Sounds::kTimeLow) {
            EXPECT_EQ(e.repeats, Sounds::kTimeLowSeconds - 1) << "one second of ticking each";
        }
    }
    game.Wait(3);
    EXPECT_EQ(Count(Call::Effect, Sounds::kTimeLow), 1u);
    EXPECT_EQ(Count(Call::Effect, Sounds::kTimesUp), 1u);
}

TEST_F(SoundTest, TheTickingStopsWithTheLevelWonOrLeftAndNeverStartsBeforeItsTime) {
    struct Case {
        const char* name;
        double playFor;  // seconds into the level
        std::function<void()> then;
        size_t ticking;  // timeLow effects heard
    };
    const Case cases[] = {
        {"won in the last seconds", 27, [this] { Finish(kLevel2); }, 1},
        {"left for the menu", 27, [this] { game.Ui().Level0(); }, 1},
        {"restarted", 27, [this] { game.Ui().LevelRestart(); }, 1},
        {"won with time to spare", 10, [this] { Finish(kLevel2); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.Load(2);
        const size_t from = audio().events.size();
        game.Wait(c.playFor);
        c.then();
        game.Wait(5);
        size_t started = 0, stoppedAfter = 0;
        for (size_t i = from; i < audio().events.size(); ++i) {
            const RecordingAudio::Event& e = audio().events[i];
            if (e.name != Sounds::kTimeLow) continue;
            if (e.call == Call::Effect) ++started;
            if (e.call == Call::StopEffect && started > 0) ++stoppedAfter;
        }
        EXPECT_EQ(started, c.ticking);
        if (c.ticking > 0) {
            EXPECT_GE(stoppedAfter, 1u) << "the ticking went on after the level";
        }
        EXPECT_EQ(Count(Call::Effect, Sounds::kTimesUp), 0u);
        game.ads.CloseInterstitial();  // the way out may have shown one
    }
}

TEST_F(SoundTest, MusicFollowsTheSceneAndPausesWhileAnAdIsOnTheScreen) {
    game.Wait(1);  // the ad package is up a second after the start
    EXPECT_EQ(audio().Music(), "musicStart");

    const size_t toLevel = audio().events.size();
    game.Tap(Named("LevelNextStart"));
    EXPECT_EQ(game.World().ActiveSceneIndex(), 1);
    EXPECT_EQ(Strings(audio().effects.end() - 1, audio().effects.end()), Strings{"button"});
    EXPECT_EQ(std::vector<RecordingAudio::Event>(audio().events.begin() + toLevel + 1,
                                                 audio().events.end()),
              (std::vector<RecordingAudio::Event>{{Call::Music, "musicLevel", Sounds::kMusicFade}}))
        << "the level's loop fades in over the start screen's";

    // Back to the menu, through an interstitial: the start screen asks for its loop while
    // the ad is up; it starts when the ad closes, and the level's does not come back first.
    game.Ui().Level0();
    game.Wait(0.5);
    ASSERT_TRUE(game.ads.ShowingInterstitial());
    EXPECT_EQ(game.World().ActiveSceneIndex(), 0);
    EXPECT_TRUE(audio().outputPaused);
    EXPECT_EQ(audio().Music(), std::nullopt);
    EXPECT_EQ(audio().WantedMusic(), "musicStart");
    const size_t atClose = audio().events.size();
    game.ads.CloseInterstitial();
    EXPECT_EQ(
        std::vector<RecordingAudio::Event>(audio().events.begin() + atClose, audio().events.end()),
        (std::vector<RecordingAudio::Event>{
            {Call::StopMusic, "", 0},
            {Call::Resume},
            {Call::Music, "musicStart", RecordingAudio::kAfterPauseFade}}));
    EXPECT_EQ(audio().Music(), "musicStart");

    // From one level to the next the loop goes on where it was: only the pause.
    game.Load(2);
    game.Wait(0.1);
    const size_t toNext = audio().events.size();
    game.Ui().LevelNext();
    game.Wait(0.5);
    game.ads.CloseInterstitial();
    EXPECT_EQ(
        std::vector<RecordingAudio::Event>(audio().events.begin() + toNext, audio().events.end()),
        (std::vector<RecordingAudio::Event>{{Call::Pause}, {Call::Resume}}));
    EXPECT_EQ(audio().Music(), "musicLevel");
}

// The effects `run` heard from `from` on (an index into its record).
Strings HeardSince(GameRun& run, size_t from) {
    const Strings& all = run.Audio().effects;
    return Strings(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
}

void TapNamed(GameRun& run, const std::string& name) {
    engine::Node* node = run.World().Find(name);
    ASSERT_NE(node, nullptr) << "no active node " << name;
    run.Tap(*node);
}

TEST(SoundSwitches, EachIsKeptAcrossLaunchesAndSilencesWhatItNamesUntilTurnedOnAgain) {
    struct Case {
        const char* toggle;
        const char* key;
        // On a launch with the switch off, from the start screen: what it names is
        // silent, the rest is not.
        std::function<void(GameRun&)> silenced;
        // Turned on again from the start screen: what it names is back.
        std::function<void(GameRun&)> back;
    };
    const Case cases[] = {
        {"SoundToggle", PrefKeys::kSoundOn,
         [](GameRun& run) {
             const size_t from = run.Audio().effects.size();
             TapNamed(run, "LevelNextStart");
             run.Load(2);
             run.TapIngredient("tomato");
             EXPECT_EQ(HeardSince(run, from), Strings{}) << "no button, no mistake";
             EXPECT_EQ(run.Audio().Music(), "musicLevel") << "the music still plays";
             EXPECT_EQ(run.Device().vibrations, 1) << "the phone still buzzes";
             run.Load(0);
         },
         [](GameRun& run) { EXPECT_EQ(run.Audio().effects.back(), "button"); }},
        {"MusicToggle", PrefKeys::kMusicOn,
         [](GameRun& run) {
             const size_t from = run.Audio().effects.size();
             TapNamed(run, "LevelNextStart");
             EXPECT_EQ(run.Audio().Music(), std::nullopt);
             for (const auto& e : run.Audio().events) EXPECT_NE(e.call, Call::Music) << e.name;
             EXPECT_EQ(HeardSince(run, from), Strings{"button"}) << "the effects still sound";
             EXPECT_EQ(run.Audio().WantedMusic(), "musicLevel");
             run.Load(0);
         },
         [](GameRun& run) { EXPECT_EQ(run.Audio().Music(), "musicStart"); }},
        {"VibrationToggle", PrefKeys::kVibrationOn,
         [](GameRun& run) {
             core::LogCapture log;
             run.Load(2);
             const size_t from = run.Audio().effects.size();
             const int buzzes = run.Device().vibrations;
             run.TapIngredient("tomato");
             run.TapIngredient("tomato");
             EXPECT_EQ(run.Device().vibrations, buzzes) << "a mistake buzzed";
             EXPECT_EQ(HeardSince(run, from), (Strings{"mistake", "mistake"}));
             int said = 0;
             for (const core::LogLine& line : log.Lines())
                 said += line.text.find("Vibration -> turned off") != std::string::npos;
             EXPECT_EQ(said, 1) << "said once, not at every dropped vibration";
             run.Load(0);
         },
         [](GameRun& run) {
             EXPECT_EQ(run.Device().vibrations, 1) << "turning it on buzzes once to show it";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        progress_test::TempFolder folder;
        GameRun run(folder.Path());
        TapNamed(run, "ShowSettingsPanel");
        engine::Node* toggle = run.World().Find(c.toggle);
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->Find("On")->ActiveSelf());
        run.Tap(*toggle);
        EXPECT_FALSE(toggle->Find("On")->ActiveSelf());
        EXPECT_TRUE(toggle->Find("Off")->ActiveSelf());
        EXPECT_EQ(progress::PlayerPrefs::GetInt(c.key, 1), 0);
        TapNamed(run, "HideSettingsPanel");
        EXPECT_EQ(run.World().Find("SettingsPanel"), nullptr) << "the panel is still open";

        run.Relaunch();
        EXPECT_EQ(progress::PlayerPrefs::GetInt(c.key, 1), 0) << "not kept for the next launch";
        c.silenced(run);

        TapNamed(run, "ShowSettingsPanel");
        toggle = run.World().Find(c.toggle);
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->Find("Off")->ActiveSelf()) << "the panel shows the stored switch";
        run.Tap(*toggle);
        EXPECT_EQ(progress::PlayerPrefs::GetInt(c.key, 0), 1);
        c.back(run);
    }
}

// A store edited by hand or damaged: each switch reads as the nearer of on and off, or
// as never set when it holds a text; the panel shows what the game does, the log says
// once which key holds what, and the next tap stores a proper value.
TEST(SoundSwitches, AValueTheSettingsNeverStoreReadsAsTheNearerOneWithOneWarning) {
    struct Case {
        const char* held;
        std::function<void(storage::PreferenceStore&, const std::string&)> store;
        bool on;
    };
    const Case cases[] = {
        {"2", [](storage::PreferenceStore& s, const std::string& k) { s.SetInt(k, 2); }, true},
        {"-1", [](storage::PreferenceStore& s, const std::string& k) { s.SetInt(k, -1); }, false},
        {"a text", [](storage::PreferenceStore& s, const std::string& k) { s.SetString(k, "no"); },
         true},
    };
    const std::pair<const char*, const char*> switches[] = {
        {PrefKeys::kSoundOn, "SoundToggle"},
        {PrefKeys::kMusicOn, "MusicToggle"},
        {PrefKeys::kVibrationOn, "VibrationToggle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        progress_test::TempFolder folder;
        {
            std::string error;
            auto store = storage::SqlitePreferenceStore::Open(folder.Path(), &error);
            ASSERT_TRUE(store) << error;
            for (const auto& [key, toggle] : switches) c.store(*store, key);
        }
        core::LogCapture log;
        GameRun run(folder.Path());
        EXPECT_EQ(run.Audio().SoundOn(), c.on);
        EXPECT_EQ(run.Audio().MusicOn(), c.on);
        EXPECT_EQ(run.Audio().Music().has_value(), c.on);
        TapNamed(run, "ShowSettingsPanel");
        for (const auto& [key, toggle] : switches) {
            SCOPED_TRACE(key);
            engine::Node* node = run.World().Find(toggle);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->Find("On")->ActiveSelf(), c.on) << "the panel shows another state";
            int warned = 0;
            for (const core::LogLine& line : log.Lines())
                warned += line.level == core::LogLevel::Warning &&
                          line.text.find('"' + std::string(key) + "\" holds") != std::string::npos;
            EXPECT_EQ(warned, 1);
            run.Tap(*node);
            EXPECT_EQ(progress::PlayerPrefs::GetInt(key, -7), c.on ? 0 : 1);
        }
    }
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The shops sound as they sell: a purchase in the ingredient shop; each flash of the
// upgrade shop's roulette, then its unlock.
TEST_F(SoundTest, TheShopsSoundAPurchaseEachFlashOfTheRouletteAndItsUnlock) {
    game.Wait(1);
    game.Tap(Named("ShowShopPanelNew"));
    game.Wait(0.5);
    size_t from = audio().effects.size();
    game.Tap(*Named("drink yellow").FindDeep("BuyItem"));
    EXPECT_EQ(EffectsSince(from), (Strings{"button", "purchase"}));
    // Bought already: a second tap only clicks.
    from = audio().effects.size();
    game.Tap(*Named("drink yellow").FindDeep("BuyItem"));
    EXPECT_EQ(EffectsSince(from), Strings{"button"});

    progress::SaveLevel::Instance->coinNumber = 100;
    game.Tap(Named("ShowGetMorePanel"));
    game.Wait(0.5);
    from = audio().effects.size();
    game.Tap(Named("purchaseItemCallBack"));
    game.Wait(2.5);  // 16 flashes over 2.4 s, then the unlock
    Strings expected(16, "rouletteTick");
    expected.push_back("unlock");
    EXPECT_EQ(EffectsSince(from), expected);
}

// Every button of the start screen and of the panels it opens clicks when pressed, the
// ones bound to what they open only after they are made among them.
TEST_F(SoundTest, EveryButtonOfTheStartScreenAndItsPanelsClicks) {
    game.Wait(1);
    // In the order a player gets to them; "PanelHolder/0/0" is the first burger, owned.
    // The upgrade shop has one page, so no page buttons to press.
    const std::pair<const char*, const char*> presses[] = {
        {"SHOP", "ShowShopPanelNew"},
        {"the shop's help", "ShowShopPanel"},
        {"its Got it", "HideShopPanel"},
        {"Burgers", "ShowGetMorePanel"},
        {"a burger owned", "PanelHolder/0/0"},
        {"Back from the burgers", "HideGetMorePanel"},
        {"Back from the shop", "HideShopPanelNew"},
        {"REWARDS", "OpenRewardPanel"},
        {"its cross", "crossCallBack"},
        {"settings", "ShowSettingsPanel"},
        {"their cross", "HideSettingsPanel"},
    };
    for (const auto& [what, path] : presses) {
        SCOPED_TRACE(what);
        const std::string_view full = path;
        const size_t slash = full.find('/');
        engine::Node* button = &Named(std::string(full.substr(0, slash)));
        if (slash != std::string_view::npos) button = button->Find(full.substr(slash + 1));
        ASSERT_NE(button, nullptr) << path;
        const size_t from = audio().effects.size();
        game.Tap(*button);
        game.Wait(0.5);
        EXPECT_EQ(EffectsSince(from), Strings{"button"});
    }
}

}  // namespace
}  // namespace game_test
