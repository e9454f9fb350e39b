/*
 * Shows a line at the first mistake and hides it after a wait or once the level is over, whichever
 * comes first.
 */
#include "game/MistakeHint.h"

#include "game/GameManager.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"

namespace game {

using progress::PlayerPrefs;
using progress::PrefKeys;

void MistakeHint::RemapReferences(const engine::Remapper& remap) {
    remap(line);
}

bool MistakeHint::Explained() {
    return PlayerPrefs::GetInt(PrefKeys::kMistakeRuleExplained) >= 1;
}

void MistakeHint::OnMistake() {
    // Without a line nothing is saved, so the explanation remains due on a later screen.
    if (!line || Explained()) return;
    PlayerPrefs::SetInt(PrefKeys::kMistakeRuleExplained, 1);
    line->SetActive(true);
    StartCoroutine(HideLater());
}

void MistakeHint::Update() {
    if (line && line->ActiveSelf() && GameManager::Instance &&
        GameManager::Instance->isLevelComplete)
        line->SetActive(false);
}

engine::Routine MistakeHint::HideLater() {
    co_await engine::Wait(kSeconds);
    // Checked again, since the line may have gone during the wait.
    if (line) line->SetActive(false);
}

}  // namespace game
