// The rules every sound backend shares, over the recording backend: effects heard only
// with sound on and the output running, the music asked for kept through the switch and
// the pauses, pauses that nest, and the record of what was heard for the dump.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "platform/audio/AudioPause.h"
#include "platform/audio/RecordingAudio.h"

namespace {

using audio::RecordingAudio;
using Call = RecordingAudio::Call;
using Event = RecordingAudio::Event;
using Events = std::vector<Event>;
using Strings = std::vector<std::string>;

TEST(AudioService, EffectsAreHeardOnlyWithSoundOnAndTheOutputRunning) {
    RecordingAudio a;
    a.PlayEffect("button");
    a.SetSoundOn(false);
    a.PlayEffect("mistake");
    a.SetSoundOn(true);
    a.Pause();
    a.PlayEffect("coinTick");  // a moment the player does not see
    a.Resume();
    a.PlayEffect("timeLow", 4);
    a.PlayEffect("purchase", -3);  // no negative repeats reach a backend
    EXPECT_EQ(a.effects, (Strings{"button", "timeLow", "purchase"}));
    EXPECT_EQ(a.events, (Events{{Call::Effect, "button", 0, 0},
                                {Call::Pause},
                                {Call::Resume},
                                {Call::Effect, "timeLow", 0, 4},
                                {Call::Effect, "purchase", 0, 0}}));
    EXPECT_EQ(a.TakePlayed(), (Strings{"button", "timeLow", "purchase"}));
    EXPECT_EQ(a.TakePlayed(), Strings{}) << "each effect is reported once";
    a.StopEffect("timeLow");
    EXPECT_EQ(a.events.back(), (Event{Call::StopEffect, "timeLow"}));
}

TEST(AudioService, TheMusicAskedForIsKeptWhileSwitchedOffAndComesBackWithTheSwitch) {
    RecordingAudio a;
    a.PlayMusic("musicStart", 0.8);
    a.PlayMusic("musicStart", 0.8);  // already playing: nothing starts again
    EXPECT_EQ(a.Music(), "musicStart");
    a.SetMusicOn(false);
    EXPECT_EQ(a.Music(), std::nullopt);
    a.PlayMusic("musicLevel", 0.8);  // a scene changes while music is off
    EXPECT_EQ(a.Music(), std::nullopt);
    EXPECT_EQ(a.WantedMusic(), "musicLevel");
    a.SetMusicOn(true);
    EXPECT_EQ(a.Music(), "musicLevel");
    a.StopMusic(0.3);
    EXPECT_EQ(a.Music(), std::nullopt);
    EXPECT_EQ(a.events, (Events{{Call::Music, "musicStart", 0.8},
                                {Call::StopMusic, "", RecordingAudio::kSwitchFade},
                                {Call::Music, "musicLevel", RecordingAudio::kSwitchFade},
                                {Call::StopMusic, "", 0.3}}));
}

TEST(AudioService, PausesNestAndALoopChangedMeanwhileReplacesThePausedOneWithoutAnEcho) {
    RecordingAudio a;
    a.PlayMusic("musicLevel", 0.8);
    a.events.clear();
    a.Pause();  // an ad
    a.Pause();  // the window hidden during it
    EXPECT_EQ(a.Music(), std::nullopt) << "nothing is heard while paused";
    a.PlayMusic("musicStart", 0.8);  // the screen behind the ad changed
    a.Resume();
    EXPECT_TRUE(a.Paused()) << "one pause is still held";
    EXPECT_TRUE(a.outputPaused);
    a.Resume();
    a.Resume();  // one more than was held: no harm
    EXPECT_EQ(a.Music(), "musicStart");
    EXPECT_EQ(a.events, (Events{{Call::Pause},
                                {Call::StopMusic, "", 0},
                                {Call::Resume},
                                {Call::Music, "musicStart", RecordingAudio::kAfterPauseFade}}))
        << "the paused loop must not sound again before the new one";

    // Unchanged, the paused loop simply goes on.
    a.events.clear();
    a.Pause();
    a.PlayMusic("musicStart", 0.8);
    a.Resume();
    EXPECT_EQ(a.events, (Events{{Call::Pause}, {Call::Resume}}));
    // Switched off during the pause: it ends, and nothing starts.
    a.events.clear();
    a.Pause();
    a.SetMusicOn(false);
    a.Resume();
    EXPECT_EQ(a.events, (Events{{Call::Pause}, {Call::StopMusic, "", 0}, {Call::Resume}}));
    EXPECT_EQ(a.Music(), std::nullopt);
}

TEST(AudioService, ARunNobodyAsksKeepsOnlyTheLatestEffects) {
    RecordingAudio a;
    const size_t n = RecordingAudio::kPlayedKept + 10;
    for (size_t i = 0; i < n; ++i) a.PlayEffect("e" + std::to_string(i));
    const Strings played = a.TakePlayed();
    ASSERT_EQ(played.size(), RecordingAudio::kPlayedKept);
    EXPECT_EQ(played.front(), "e10");
    EXPECT_EQ(played.back(), "e" + std::to_string(n - 1));
}

TEST(AudioPause, HoldsTheSoundPausedWhileItLivesAndMovesWithItsOwner) {
    RecordingAudio a;
    {
        audio::AudioPause hold(&a);
        EXPECT_TRUE(a.Paused());
        audio::AudioPause moved(std::move(hold));
        EXPECT_FALSE(hold.Holding());
        audio::AudioPause other;
        other = std::move(moved);
        EXPECT_TRUE(a.Paused());
        other.Release();
        EXPECT_FALSE(a.Paused());
        other.Release();  // released once only
        audio::AudioPause again(&a);
    }
    EXPECT_FALSE(a.Paused());
    EXPECT_EQ(a.events, (Events{{Call::Pause}, {Call::Resume}, {Call::Pause}, {Call::Resume}}));
    audio::AudioPause none(nullptr);  // a run without sound
    EXPECT_FALSE(none.Holding());
}

}  // namespace
