#pragma once
// The game's sounds, by the names of their files in assets/sounds/ (made by
// scripts/make-sounds.py), and the player's sound and music switches. Game code plays
// a sound at the moment the player sees what it belongs to; without an audio service
// (some tests) every call does nothing.

#include <string>
#include <vector>

namespace services {

class Sounds {
  public:
    Sounds() = delete;

    // Level play
    static constexpr const char* kIngredientPlaced = "ingredientPlaced";
    static constexpr const char* kSidePlaced = "sidePlaced";
    static constexpr const char* kMistake = "mistake";
    static constexpr const char* kOrderComplete = "orderComplete";
    // One second of ticking, played once and repeated to fill the level's last seconds.
    static constexpr const char* kTimeLow = "timeLow";
    static constexpr int kTimeLowSeconds = 5;
    static constexpr const char* kTimesUp = "timesUp";
    // A coin counted into the wallet (the completion card, the reward panel's count-up).
    static constexpr const char* kCoinTick = "coinTick";
    // A star of the completion card filling.
    static constexpr const char* kStarFill = "starFill";
    static constexpr const char* kButton = "button";
    // Shops
    static constexpr const char* kPurchase = "purchase";
    static constexpr const char* kRouletteTick = "rouletteTick";
    static constexpr const char* kUnlock = "unlock";
    // The reward panel: its two clips (a slot tapped, its reward revealed) and a key landing.
    static constexpr const char* kTapReward = "tapReward";
    static constexpr const char* kUnlockRandom = "unlockRandom";
    static constexpr const char* kKeyArrival = "keyArrival";
    // Music: one loop for the start screen, one for the level screens.
    static constexpr const char* kMusicStart = "musicStart";
    static constexpr const char* kMusicLevel = "musicLevel";
    // Seconds over which one scene's loop gives way to the next one's.
    static constexpr double kMusicFade = 0.8;

    // Every effect and every loop, for the checks that each has its file.
    static const std::vector<std::string>& Effects();
    static const std::vector<std::string>& Loops();

    static void Play(const std::string& effect, int repeats = 0);
    static void Stop(const std::string& effect);
    // The loop of the scene from now on, faded in over kMusicFade.
    static void Music(const std::string& loop);

    // The switches as stored ("SoundOn", "MusicOn"; on unless turned off).
    static bool SoundOn();
    static bool MusicOn();
    // Stores a switch and applies it at once.
    static void SetSoundOn(bool on);
    static void SetMusicOn(bool on);
    // Hands the stored switches to the audio service (a launch, a scene).
    static void ApplyStoredSwitches();
};

}  // namespace services
