#pragma once
// Floats as the shortest decimal that reads back as the same float: 52.5f is "52.5",
// 0.1f is "0.1", never the longer digits of the double a float widens to.

#include <optional>
#include <string>
#include <string_view>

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

    // The number `text` spells in fixed notation, all of it: a minus or none, digits with
    // at most one point among or around them ("52.5", "-3", ".5", "7."). No plus, no
    // exponent, no blanks, no "inf" or "nan"; a value beyond the type's range is no number
    // either.
    static std::optional<double> ParseFixed(std::string_view text);
    static std::optional<float> ParseFixedFloat(std::string_view text);
    // The same through the C library's strtod and strtof rather than from_chars, which the
    // browser build's C++ library has only for integers. Built everywhere, for the tests.
    static std::optional<double> ParseFixedFromC(std::string_view text);
    static std::optional<float> ParseFixedFloatFromC(std::string_view text);
};

}  // namespace core
