#pragma once
// A label that shows the wallet's balance and keeps showing it: whatever changes the
// balance (a purchase, a box of the reward panel, a video paid while a panel is open, a
// level's reward), every such label on the screen reads the new balance by the frame
// that is drawn next, the ones under an open panel included. The screen controller's
// ShowCoin and ShowCoinLevel0 still write theirs at once; this is what keeps every label
// true in between.

#include "platform/engine/Component.h"

namespace progress {

class CoinLabel final : public engine::ComponentOf<CoinLabel> {
  public:
    enum class Form {
        Short,  // the coin labels' form: "1.5K" from a thousand up (CoinText)
        Plain,  // the plain decimal form of the float (FloatText)
    };
    Form form = Form::Short;

    // Writes the balance into the label on this node now.
    void Refresh();

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    float shown_ = 0;  // the balance the label was last given
    bool showing_ = false;
};

}  // namespace progress
