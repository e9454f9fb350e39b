/*
 * Sums loops and effects into 16-bit samples. Voices below kMusicVoices carry loops, the rest
 * effects, and a voice without a sound is free, so resetting it stops it. The play and fade calls
 * only set voices up; Mix then draws samples through Next, which advances position and fade. A
 * voice keeps a pointer to its samples, so they must outlive the playing.
 */
#include "platform/audio/sdl/Mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace audio {
namespace {

// Mixed this many samples at a time into a sum on the stack.
constexpr size_t kBlock = 256;

}  // namespace

int Mixer::PlayEffect(const Samples& sound, int repeats) {
    if (sound.empty()) return -1;
    for (int v = kMusicVoices; v < kVoices; ++v) {
        Voice& voice = voices_[Index(v)];
        if (voice.sound) continue;
        voice = Voice{};
        voice.sound = &sound;
        // Counts the plays after the first: 2 gives three in all. A negative value would loop
        // forever.
        voice.playsLeft = std::max(repeats, 0);
        return v;
    }
    return -1;
}

void Mixer::StopEffect(const Samples& sound) {
    for (int v = kMusicVoices; v < kVoices; ++v)
        if (voices_[Index(v)].sound == &sound) voices_[Index(v)] = Voice{};
}

void Mixer::PlayLoop(int voice, const Samples& sound, int64_t fadeSamples) {
    Voice& v = voices_[Index(voice)];
    v = Voice{};
    if (sound.empty()) return;
    v.sound = &sound;
    // Below zero, Next neither counts down nor frees the voice, so it loops until faded out or
    // replaced.
    v.playsLeft = -1;
    if (fadeSamples > 0) {
        v.fade = Fade::In;
        v.fadeLength = fadeSamples;
    }
}

void Mixer::FadeOut(int voice, int64_t fadeSamples) {
    Voice& v = voices_[Index(voice)];
    if (!v.sound) return;
    // Fading starts from the present gain, so a loop caught halfway in falls from 0.5 without a
    // jump.
    const double from = v.GainNow();
    // A loop that has only begun to fade in is not heard yet: nothing to fade.
    if (fadeSamples <= 0 || from <= 0) {
        v = Voice{};
        return;
    }
    v.fade = Fade::Out;
    v.fadeFrom = from;
    v.fadeLength = fadeSamples;
    v.fadeDone = 0;
}

int Mixer::LoopVoice() const {
    int quietest = 0;
    for (int v = 0; v < kMusicVoices; ++v) {
        const Voice& voice = voices_[Index(v)];
        if (!voice.sound) return v;
        if (voice.GainNow() < voices_[Index(quietest)].GainNow()) quietest = v;
    }
    return quietest;
}

double Mixer::Voice::GainNow() const {
    const double done = static_cast<double>(fadeDone) / static_cast<double>(fadeLength);
    switch (fade) {
        case Fade::In:
            return done;
        case Fade::Out:
            // From 0.5, with 100 of 400 samples done, the gain is 0.5 * 0.75 = 0.375.
            return fadeFrom * (1 - done);
        case Fade::None:
            break;
    }
    return 1;
}

int32_t Mixer::Voice::Next() {
    const int16_t sample = (*sound)[position];
    int32_t out = sample;
    if (fade != Fade::None) {
        out = static_cast<int32_t>(std::lround(sample * GainNow()));
        if (++fadeDone >= fadeLength) {
            if (fade == Fade::Out) {
                *this = Voice{};
                // The reset voice has no sound left, so the position step below must be skipped.
                return out;
            }
            fade = Fade::None;
        }
    }
    if (++position == sound->size()) {
        position = 0;
        if (playsLeft == 0)
            *this = Voice{};
        else if (playsLeft > 0)
            --playsLeft;
    }
    return out;
}

void Mixer::Mix(int16_t* out, size_t count) {
    constexpr int32_t kLow = std::numeric_limits<int16_t>::min();
    constexpr int32_t kHigh = std::numeric_limits<int16_t>::max();
    int32_t sum[kBlock];
    for (size_t start = 0; start < count; start += kBlock) {
        const size_t n = std::min(kBlock, count - start);
        std::fill_n(sum, n, 0);
        // Next can free the voice mid-block, so its sound is checked before each sample.
        for (Voice& voice : voices_)
            for (size_t i = 0; i < n && voice.sound; ++i) sum[i] += voice.Next();
        // Clamping waits for the full sum: 30000 + 10000 - 20000 stays 20000.
        for (size_t i = 0; i < n; ++i)
            out[start + i] = static_cast<int16_t>(std::clamp(sum[i], kLow, kHigh));
    }
    mixed_ += count;
}

}  // namespace audio
