#pragma once
// The two coin labels of the screen controller, as the wallet sees them. The controller
// lives in the game layer above this one; it implements this next to its component base,
// so the wallet can find it on the node tagged "ui" without knowing its class:
//
//     node->GetComponent<progress::CoinLabels>()->ShowCoinLevel0();

namespace progress {

class CoinLabels {
  public:
    // The level screens' label.
    virtual void ShowCoin() = 0;
    // The start screen's label.
    virtual void ShowCoinLevel0() = 0;

  protected:
    CoinLabels() = default;
    CoinLabels(const CoinLabels&) = default;
    CoinLabels& operator=(const CoinLabels&) = default;
    virtual ~CoinLabels() = default;
};

}  // namespace progress
