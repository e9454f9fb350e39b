#pragma once
// How a coin balance reads on screen.

#include <string>

namespace progress {

// A float in its shortest plain decimal form that reads back as the same float: no
// exponent, no thousands separators, no trailing zeros, no point for whole values
// (35 -> "35", 52.5 -> "52.5", 0.1f -> "0.1", -3 -> "-3").
std::string FloatText(float value);

// The balance as the coin labels show it: thousands and up as "<b / 1000>K"
// (1000 -> "1K", 2500 -> "2.5K"), anything below as it is (999.5 -> "999.5").
std::string CoinText(float balance);

}  // namespace progress
