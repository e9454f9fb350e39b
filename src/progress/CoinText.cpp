#include "progress/CoinText.h"

#include "platform/core/FloatText.h"

namespace progress {

std::string FloatText(float value) {
    // A zero left by arithmetic may carry a sign; a label reading "-0" looks like a debt.
    if (value == 0) return "0";
    // Fixed notation: the labels never show an exponent; decimals stop at the shortest
    // exact form.
    return core::FloatText::ShortestFixed(value);
}

std::string CoinText(float balance) {
    if (balance >= 1000) return FloatText(balance / 1000) + "K";
    return FloatText(balance);
}

}  // namespace progress
