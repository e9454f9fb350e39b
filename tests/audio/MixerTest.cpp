// The mixing itself, driven as SDL's audio thread drives it but with no device: what
// comes out of Mix for voices of a few known samples, to the sample.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/sdl/Mixer.h"

namespace {

using audio::Mixer;
using audio::Samples;
using Fade = Mixer::Fade;

Samples Mixed(Mixer& mixer, size_t count) {
    Samples out(count, 12345);  // anything left unwritten shows
    mixer.Mix(out.data(), out.size());
    return out;
}

TEST(Mixer, EffectsAtOnceAreSummedAndClampedToSixteenBitsThenSilence) {
    const Samples a = {1000, -1000, 30000, -30000, 32767};
    const Samples b = {2000, -2000, 10000, -10000, 1};
    Mixer mixer;
    ASSERT_GE(mixer.PlayEffect(a, 0), Mixer::kMusicVoices);
    ASSERT_GE(mixer.PlayEffect(b, 0), Mixer::kMusicVoices);
    EXPECT_EQ(Mixed(mixer, 7), (Samples{3000, -3000, 32767, -32768, 32767, 0, 0}));
    for (int v = 0; v < Mixer::kVoices; ++v) EXPECT_FALSE(mixer.Playing(v)) << v;
}

TEST(Mixer, AnEffectPlaysOnceThenItsRepeatsStraightAfter) {
    struct Case {
        int repeats;
        Samples heard;
    };
    const Samples sound = {1, 2, 3};
    for (const Case& c :
         {Case{0, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0}}, Case{2, {1, 2, 3, 1, 2, 3, 1, 2, 3, 0, 0}},
          Case{-1, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.repeats);
        Mixer mixer;
        mixer.PlayEffect(sound, c.repeats);
        EXPECT_EQ(Mixed(mixer, c.heard.size()), c.heard);
    }
}

// SDL asks for more than one block of the mixer's sum at a time; a sound runs on
// unbroken across blocks and across the buffers of successive calls.
TEST(Mixer, ASoundRunsOnUnbrokenAcrossBlocksAndBuffers) {
    Samples sound(700);
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int16_t>(i * 3 - 1000);
    Mixer mixer;
    mixer.PlayEffect(sound, 0);
    Samples heard = Mixed(mixer, 600);
    const Samples rest = Mixed(mixer, 150);
    heard.insert(heard.end(), rest.begin(), rest.end());
    Samples expected = sound;
    expected.resize(750, 0);
    EXPECT_EQ(heard, expected);
}

TEST(Mixer, ALoopStartsOverAtItsEndUntilItIsStopped) {
    const Samples loop = {7, 8, 9};
    Mixer mixer;
    mixer.PlayLoop(0, loop, 0);
    EXPECT_EQ(Mixed(mixer, 8), (Samples{7, 8, 9, 7, 8, 9, 7, 8}));
    mixer.FadeOut(0, 0);
    EXPECT_FALSE(mixer.Playing(0));
    EXPECT_EQ(Mixed(mixer, 3), (Samples{0, 0, 0}));
}

TEST(Mixer, AStoppedEffectLeavesSilenceAndOnlyItsOwnVoicesGo) {
    const Samples ticking = {100, 100, 100, 100, 100, 100};
    const Samples other = {5, 5, 5, 5, 5, 5};
    const Samples loop = {1000};
    Mixer mixer;
    mixer.PlayLoop(0, loop, 0);
    const int first = mixer.PlayEffect(ticking, 0);
    const int second = mixer.PlayEffect(ticking, 0);
    mixer.PlayEffect(other, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(Mixed(mixer, 2), (Samples{1205, 1205}));
    mixer.StopEffect(ticking);
    EXPECT_FALSE(mixer.Playing(first));
    EXPECT_FALSE(mixer.Playing(second));
    EXPECT_EQ(Mixed(mixer, 5), (Samples{1005, 1005, 1005, 1005, 1000}));
    mixer.StopEffect(loop);  // a loop is not an effect
    EXPECT_TRUE(mixer.Playing(0));
}

TEST(Mixer, EffectsKeepOffTheMusicVoicesAndOneTooManyIsNotHeard) {
    const Samples sound = {1};
    Mixer mixer;
    for (int v = Mixer::kMusicVoices; v < Mixer::kVoices; ++v)
        EXPECT_EQ(mixer.PlayEffect(sound, 0), v);
    EXPECT_EQ(mixer.PlayEffect(sound, 0), -1);
    for (int v = 0; v < Mixer::kMusicVoices; ++v) EXPECT_FALSE(mixer.Playing(v)) << v;
    EXPECT_EQ(Mixed(mixer, 2), (Samples{Mixer::kVoices - Mixer::kMusicVoices, 0}));
    EXPECT_GE(mixer.PlayEffect(sound, 0), Mixer::kMusicVoices) << "an ended effect's voice is free";
}

TEST(Mixer, AFadeRampsTheVolumeLinearlyAndAFadeOutEndsSilent) {
    const Samples loop = {8000};
    Mixer mixer;
    mixer.PlayLoop(1, loop, 4);
    EXPECT_EQ(mixer.FadeOf(1), Fade::In);
    EXPECT_EQ(Mixed(mixer, 6), (Samples{0, 2000, 4000, 6000, 8000, 8000}));
    EXPECT_EQ(mixer.FadeOf(1), Fade::None);

    mixer.FadeOut(1, 4);
    EXPECT_EQ(mixer.FadeOf(1), Fade::Out);
    EXPECT_EQ(Mixed(mixer, 6), (Samples{8000, 6000, 4000, 2000, 0, 0}));
    EXPECT_FALSE(mixer.Playing(1));
}

TEST(Mixer, ACrossfadeKeepsTheSumAndAFadeOutStartsFromTheVolumeReached) {
    const Samples old = {-8000};
    const Samples next = {8000};
    Mixer mixer;
    mixer.PlayLoop(0, old, 0);
    mixer.PlayLoop(1, next, 4);
    mixer.FadeOut(0, 4);
    EXPECT_EQ(Mixed(mixer, 5), (Samples{-8000, -4000, 0, 4000, 8000}));
    EXPECT_FALSE(mixer.Playing(0));

    // Asked away halfway in: down from half the volume, not from full.
    mixer.PlayLoop(1, next, 4);
    EXPECT_EQ(Mixed(mixer, 2), (Samples{0, 2000}));
    mixer.FadeOut(1, 4);
    EXPECT_EQ(Mixed(mixer, 5), (Samples{4000, 3000, 2000, 1000, 0}));
}

// The loop that would be cut to make room is the one heard least, so the step it
// leaves is the smallest; a free voice costs no step at all.
TEST(Mixer, ANewLoopTakesAFreeMusicVoiceElseTheOneHeardLeast) {
    const Samples loop = {8000};
    Mixer mixer;
    EXPECT_EQ(mixer.LoopVoice(), 0);
    mixer.PlayLoop(0, loop, 0);
    EXPECT_EQ(mixer.LoopVoice(), 1);
    mixer.PlayLoop(1, loop, 4);
    mixer.PlayLoop(2, loop, 8);
    Mixed(mixer, 2);  // voice 1 at half its volume, voice 2 at a quarter
    EXPECT_EQ(mixer.LoopVoice(), 2);
    mixer.FadeOut(0, 100);
    Mixed(mixer, 90);  // voice 0 down to a tenth, below the others now at full
    EXPECT_EQ(mixer.LoopVoice(), 0);
    mixer.FadeOut(1, 0);
    EXPECT_EQ(mixer.LoopVoice(), 1);
}

// Asked away before a single sample of it was heard, a loop has nothing to fade: it
// goes at once rather than rising to full volume or lingering.
TEST(Mixer, ALoopNotHeardYetGoesAtOnceWhenAskedToFadeOut) {
    const Samples loop = {8000};
    Mixer mixer;
    mixer.PlayLoop(0, loop, 4);
    mixer.FadeOut(0, 100);
    EXPECT_FALSE(mixer.Playing(0));
    EXPECT_EQ(Mixed(mixer, 3), (Samples{0, 0, 0}));
}

TEST(Mixer, ASoundWithNoSamplesTakesNoVoice) {
    const Samples none;
    Mixer mixer;
    EXPECT_EQ(mixer.PlayEffect(none, 3), -1);
    mixer.PlayLoop(0, none, 0);
    EXPECT_FALSE(mixer.Playing(0));
    EXPECT_EQ(Mixed(mixer, 2), (Samples{0, 0}));
}

}  // namespace
