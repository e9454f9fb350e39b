#include "game/CompletionCard.h"

#include "progress/SaveLevel.h"

namespace game {

using progress::SaveLevel;

void CompletionCard::RemapReferences(const engine::Remapper& remap) {
    remap(panel);
    remap(news);
}

void CompletionCard::Start() {
    if (SaveLevel::Instance) coinsAtStart_ = SaveLevel::Instance->coinNumber;
}

void CompletionCard::Update() {
    if (opened_ || !panel || !panel->ActiveInHierarchy()) return;
    opened_ = true;
    OnOpened();
}

void CompletionCard::OnOpened() {
    const SaveLevel* wallet = SaveLevel::Instance.Get();
    if (news && wallet)
        news->SetActive(progress::ShopNews::Reached(offers, wallet->itemPurchased, coinsAtStart_,
                                                    wallet->coinNumber));
}

}  // namespace game
