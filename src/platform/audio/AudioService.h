#pragma once
// The game's sound: effects played by name, one music loop at a time that follows the
// scene, the player's sound and music switches, and pausing while the game is not in
// front of the player (the window hidden, an ad on the screen).
//
// This class holds the rules every backend shares, so each backend only makes noise:
// the game's own mixing on SDL's audio device on the desktop (sdl/SdlAudio), Web Audio
// in a page (web/WebAudio), nothing at all headless (SilentAudio), a record of what
// would be heard in tests (RecordingAudio). The game reaches the one
// of its run through engine::Services().audio.
//
// - An effect is heard only with sound on and the output not paused; one asked for
//   while paused is dropped, since it belongs to a moment the player does not see.
// - The music asked for is remembered whatever the switches say: with music off
//   nothing sounds, and switching it on again brings the scene's loop back. Asked for
//   while paused, it starts when the pause ends.
// - Pauses nest: each Pause is ended by one Resume, and the output sounds again when
//   the last one ends, so a window hidden during an ad stays quiet until both are over.
//
// Main thread only.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace audio {

class AudioService {
  public:
    // Effects kept for TakePlayed: a run nobody reads them from keeps only the latest.
    static constexpr size_t kPlayedKept = 1024;
    // Music switched on or off fades quickly: the player wants an answer.
    static constexpr double kSwitchFade = 0.25;
    // A loop that changed while the output was paused fades in when the pause ends.
    static constexpr double kAfterPauseFade = 0.5;

    AudioService() = default;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;
    virtual ~AudioService() = default;

    // Plays the effect once, then `repeats` more times straight after.
    void PlayEffect(const std::string& name, int repeats = 0);
    // Cuts the effect short where it is playing (nothing when it is not).
    void StopEffect(const std::string& name);

    // The loop to play from now on: the one playing fades out over `fadeSeconds` while
    // this one fades in. Asking for the loop already playing changes nothing.
    void PlayMusic(const std::string& name, double fadeSeconds);
    void StopMusic(double fadeSeconds);

    void Pause();
    void Resume();
    bool Paused() const { return pauses_ > 0; }

    void SetSoundOn(bool on);
    bool SoundOn() const { return soundOn_; }
    void SetMusicOn(bool on);
    bool MusicOn() const { return musicOn_; }

    // The loop playing now: none while music is off, the output is paused or no loop was
    // asked for. (Whether a device makes it audible is the backend's business.)
    std::optional<std::string> Music() const;
    // The loop last asked for, heard or not.
    const std::string& WantedMusic() const { return wanted_; }
    // The effects heard since the previous call, in order.
    std::vector<std::string> TakePlayed();

  protected:
    // What a backend does. Called only with the output not paused, except the pause
    // calls themselves and EndEffect (an effect stopped while paused is not heard again).
    virtual void StartEffect(const std::string& name, int repeats) = 0;
    virtual void EndEffect(const std::string& name) = 0;
    // `name` replaces whatever loop plays, crossfading over `fadeSeconds` (0: at once).
    virtual void StartMusic(const std::string& name, double fadeSeconds) = 0;
    virtual void EndMusic(double fadeSeconds) = 0;
    virtual void PauseOutput() = 0;
    virtual void ResumeOutput() = 0;

  private:
    // Brings the backend's loop in line with the loop asked for and the music switch.
    void Reconcile(double fadeSeconds);

    bool soundOn_ = true;
    bool musicOn_ = true;
    int pauses_ = 0;
    std::string wanted_;    // the loop asked for; empty: none
    std::string sounding_;  // the loop the backend was last told to play; empty: none
    std::deque<std::string> played_;
};

}  // namespace audio
