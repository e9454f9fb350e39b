#pragma once
// The settings panel of the start screen: the player's four switches, sound, music,
// vibration and "Share usage data". Each is stored at once ("SoundOn", "MusicOn",
// "VibrationOn", "ShareUsageData"; 1 on, 0 off) and takes effect at once; the next launch
// starts with them as they were left.
//
// A switch's node shows its state through two children the scene gives it, "On" and
// "Off": the one that matches the stored value is shown.

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace services {

class GameSettings final : public engine::ComponentOf<GameSettings> {
  public:
    engine::Ref<engine::Node> settingsPanel;  // hidden until opened
    engine::Ref<engine::Node> soundToggle, musicToggle, vibrationToggle, usageDataToggle;

    // Bound to the settings button and to the panel's close button.
    void ShowSettingsPanel();
    void HideSettingsPanel();
    // Bound to the switches: each turns its setting over.
    void SoundToggle();
    void MusicToggle();
    void VibrationToggle();
    void UsageDataToggle();

    void RemapReferences(const engine::Remapper& remap) override;

  private:
    void Refresh();
};

}  // namespace services
