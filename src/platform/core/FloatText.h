#pragma once
// Floats as the shortest decimal that reads back as the same float: 52.5f is "52.5",
// 0.1f is "0.1", never the longer digits of the double a float widens to.

#include <string>

namespace core {

class FloatText {
  public:
    // Fixed notation, never an exponent: "52.5", "35", "0.0001"; a whole number too large
    // for its digits shows its exact value (1e10f: "10000000000", 1.5e10f: "15000000512").
    static std::string ShortestFixed(float value);
    // The double nearest to that shortest decimal (0.1f -> 0.1): what a float is worth
    // written as JSON, whose numbers are doubles.
    static double NearestDouble(float value);

    // The same, found through fmt's shortest digits rather than the C++ library's
    // to_chars: what the browser build uses, whose C++ library has no floating-point
    // to_chars yet. Built everywhere, so the tests hold the two to the same answers.
    static std::string ShortestFixedFromFmt(float value);
    static double NearestDoubleFromFmt(float value);
};

}  // namespace core
