#include "progress/CoinLabel.h"

#include "platform/engine/Widgets.h"
#include "progress/CoinText.h"
#include "progress/SaveLevel.h"

namespace progress {

void CoinLabel::Refresh() {
    engine::Text* label = GetComponent<engine::Text>();
    if (!label || !SaveLevel::Instance) return;
    shown_ = SaveLevel::Instance->coinNumber;
    showing_ = true;
    label->text = form == Form::Short ? CoinText(shown_) : FloatText(shown_);
}

// A label hidden with its panel missed what changed meanwhile.
void CoinLabel::OnEnable() {
    Refresh();
}

// One comparison a frame: the wallet has many writers and no word of its own for a change.
void CoinLabel::Update() {
    if (!SaveLevel::Instance) return;
    if (showing_ && SaveLevel::Instance->coinNumber == shown_) return;
    Refresh();
}

}  // namespace progress
