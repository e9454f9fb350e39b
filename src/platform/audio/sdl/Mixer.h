#pragma once
// The voices the desktop's sound plays on, summed into what the audio device asks for.
// Voices 0 to 2 play the music loops, so a new loop fades in while the old one fades
// out, and the one before that, asked away as quickly, still fades out from where it was
// rather than being cut off with a click; the others play effects, as many at once as
// there are voices.
//
// Mix runs on SDL's audio thread; every other call comes from the main thread with the
// device locked (SdlAudio), so a voice never changes halfway through a buffer. Mix
// allocates nothing and never waits. Samples are 16-bit, one channel: the device's own
// format, to which every sound is converted when it is loaded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio {

using Samples = std::vector<int16_t>;

class Mixer {
  public:
    static constexpr int kMusicVoices = 3;  // voices 0 to 2
    static constexpr int kVoices = kMusicVoices + 14;

    enum class Fade { None, In, Out };

    // Plays `sound` once, then `repeats` more times, on a free effect voice; returns the
    // voice, or -1 when every effect voice is busy (the effect is not heard: with that
    // many sounding at once it would not be missed). `sound` must outlive its playing.
    int PlayEffect(const Samples& sound, int repeats);
    // Cuts every effect voice that plays `sound`.
    void StopEffect(const Samples& sound);
    // Loops `sound` on music voice `voice` from its start, replacing what played there,
    // rising from silence to full volume over `fadeSamples` (0: at full volume at once).
    void PlayLoop(int voice, const Samples& sound, int64_t fadeSamples);
    // Lowers the voice from where its volume is now to silence over `fadeSamples`, then
    // frees it; 0 stops it at once.
    void FadeOut(int voice, int64_t fadeSamples);
    // The music voice for a new loop: a free one, else the one heard least now (the loop
    // longest on its way out), whose cut is the smallest step.
    int LoopVoice() const;

    bool Playing(int voice) const { return voices_[Index(voice)].sound != nullptr; }
    const Samples* SoundOf(int voice) const { return voices_[Index(voice)].sound; }
    Fade FadeOf(int voice) const { return voices_[Index(voice)].fade; }
    // Every sample Mix has filled since the mixer was made: how far the device has played.
    uint64_t SamplesMixed() const { return mixed_; }

    // Fills `out` with the sum of every voice at its volume, clamped to 16 bits, and
    // moves the voices on by `count` samples.
    void Mix(int16_t* out, size_t count);

  private:
    struct Voice {
        const Samples* sound = nullptr;  // null: free
        size_t position = 0;             // the next sample to play
        int playsLeft = 0;               // after the one playing; -1: loops for ever
        Fade fade = Fade::None;          // at full volume when none
        double fadeFrom = 0;             // the volume a fade out started at
        int64_t fadeLength = 0;
        int64_t fadeDone = 0;  // samples of the fade already played

        double GainNow() const;
        // The voice's next sample at its volume; moves it on, frees it at its end.
        int32_t Next();
    };

    static size_t Index(int voice) { return static_cast<size_t>(voice); }

    std::array<Voice, kVoices> voices_{};
    uint64_t mixed_ = 0;
};

}  // namespace audio
