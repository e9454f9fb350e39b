/*
 * Passes the game's sound requests to the audio service and keeps the player's two switches in the
 * preferences. Each call looks the service up afresh through Audio and does nothing to it when
 * there is none. Setting a switch writes the store and then the service; ApplyStoredSwitches
 * carries the stored state over to a service that has not heard it yet.
 */
#include "services/Sounds.h"

#include "platform/audio/AudioService.h"
#include "platform/engine/Engine.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "progress/StoredSwitch.h"

namespace services {
namespace {

using progress::PlayerPrefs;
using progress::PrefKeys;

audio::AudioService* Audio() {
    // HasCurrent comes first so that Services is not asked for while no engine is running.
    return engine::Engine::HasCurrent() ? engine::Services().audio : nullptr;
}

}  // namespace

const std::vector<std::string>& Sounds::Effects() {
    // Built on the first call and shared afterwards; a new effect constant has to be added here by
    // hand to be listed.
    static const std::vector<std::string> all = {
        kIngredientPlaced, kSidePlaced, kMistake,      kOrderComplete, kTimeLow,
        kTimesUp,          kCoinTick,   kButton,       kPurchase,      kRouletteTick,
        kUnlock,           kTapReward,  kUnlockRandom, kKeyArrival,    kStarFill,
    };
    return all;
}

const std::vector<std::string>& Sounds::Loops() {
    static const std::vector<std::string> all = {kMusicStart, kMusicLevel};
    return all;
}

void Sounds::Play(const std::string& effect, int repeats) {
    if (audio::AudioService* a = Audio()) a->PlayEffect(effect, repeats);
}

void Sounds::Stop(const std::string& effect) {
    if (audio::AudioService* a = Audio()) a->StopEffect(effect);
}

void Sounds::Music(const std::string& loop) {
    if (audio::AudioService* a = Audio()) a->PlayMusic(loop, kMusicFade);
}

bool Sounds::SoundOn() {
    return progress::StoredSwitch::On(PrefKeys::kSoundOn);
}

bool Sounds::MusicOn() {
    return progress::StoredSwitch::On(PrefKeys::kMusicOn);
}

void Sounds::SetSoundOn(bool on) {
    // Stored before the service is looked up, so the choice is kept even without audio.
    PlayerPrefs::SetInt(PrefKeys::kSoundOn, on ? 1 : 0);
    if (audio::AudioService* a = Audio()) a->SetSoundOn(on);
}

void Sounds::SetMusicOn(bool on) {
    PlayerPrefs::SetInt(PrefKeys::kMusicOn, on ? 1 : 0);
    if (audio::AudioService* a = Audio()) a->SetMusicOn(on);
}

void Sounds::ApplyStoredSwitches() {
    audio::AudioService* a = Audio();
    if (!a) return;
    a->SetSoundOn(SoundOn());
    a->SetMusicOn(MusicOn());
}

}  // namespace services
