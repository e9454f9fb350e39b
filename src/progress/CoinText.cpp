#include "progress/CoinText.h"

#include <charconv>

namespace progress {

std::string FloatText(float value) {
    // A zero left by arithmetic may carry a sign; a label reading "-0" looks like a debt.
    if (value == 0) return "0";
    // Fixed notation: the labels never show an exponent. The widest float in fixed form
    // is a sign and 39 digits; decimals stop at the shortest exact form.
    char digits[64];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    return std::string(digits, result.ptr);
}

std::string CoinText(float balance) {
    if (balance >= 1000) return FloatText(balance / 1000) + "K";
    return FloatText(balance);
}

}  // namespace progress
