/*
 * Turns the player's four switches over and keeps the panel's marks in step with them. Each toggle
 * reads the current setting, stores its opposite, redraws through Refresh and then plays the
 * click. No state is held here: the marks are read back from the settings each time.
 */
#include "services/GameSettings.h"

#include "platform/core/Log.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "services/Sounds.h"
#include "services/UsageData.h"
#include "services/Vibration.h"

namespace services {
namespace {

// A toggle that is not set, or lacks one of the two children, is passed over, so a partly wired
// panel still works.
void ShowState(const engine::Ref<engine::Node>& toggle, bool on) {
    if (!toggle) return;
    if (engine::Node* shown = toggle->Find("On")) shown->SetActive(on);
    if (engine::Node* shown = toggle->Find("Off")) shown->SetActive(!on);
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

void GameSettings::RemapReferences(const engine::Remapper& remap) {
    for (auto* ref :
         {&settingsPanel, &soundToggle, &musicToggle, &vibrationToggle, &usageDataToggle})
        remap(*ref);
}

void GameSettings::Refresh() {
    ShowState(soundToggle, Sounds::SoundOn());
    ShowState(musicToggle, Sounds::MusicOn());
    ShowState(vibrationToggle, Vibration::On());
    ShowState(usageDataToggle, UsageData::Shared());
}

void GameSettings::ShowSettingsPanel() {
    // Redrawn before it is shown, so the panel never opens with marks left from an earlier state.
    Refresh();
    if (settingsPanel) settingsPanel->SetActive(true);
}

void GameSettings::HideSettingsPanel() {
    if (settingsPanel) settingsPanel->SetActive(false);
}

// Each switch clicks after it has turned over, so turning the sound on is heard and
// turning it off is not.
void GameSettings::SoundToggle() {
    const bool on = !Sounds::SoundOn();
    Sounds::SetSoundOn(on);
    core::Log::Infof("GameSettings -> sound {}", OnOff(on));
    Refresh();
    Sounds::Play(Sounds::kButton);
}

void GameSettings::MusicToggle() {
    const bool on = !Sounds::MusicOn();
    Sounds::SetMusicOn(on);
    core::Log::Infof("GameSettings -> music {}", OnOff(on));
    Refresh();
    Sounds::Play(Sounds::kButton);
}

void GameSettings::VibrationToggle() {
    const bool on = !Vibration::On();
    // Stored before Refresh and the test buzz, which both come after the new value is in place.
    progress::PlayerPrefs::SetInt(progress::PrefKeys::kVibrationOn, on ? 1 : 0);
    core::Log::Infof("GameSettings -> vibration {}", OnOff(on));
    Refresh();
    Sounds::Play(Sounds::kButton);
    // The player feels what was just turned on.
    if (on) Vibration::Vibrate();
}

void GameSettings::UsageDataToggle() {
    UsageData::SetShared(!UsageData::Shared());
    Refresh();
    Sounds::Play(Sounds::kButton);
}

}  // namespace services
