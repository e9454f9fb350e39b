#include "platform/core/FloatText.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>

// libc++ before 15 (the browser toolchain's) has no floating-point to_chars; fmt finds
// the same shortest digits there.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#define ORDERUP_FLOAT_CHARCONV 0
#else
#define ORDERUP_FLOAT_CHARCONV 1
#endif

namespace core {
namespace {

#if !ORDERUP_FLOAT_CHARCONV
// fmt's shortest form ("1.5e-05", "3.4028235e+38", "52.5") in fixed notation.
std::string Fixed(const std::string& shortest) {
    const size_t e = shortest.find('e');
    if (e == std::string::npos) return shortest;
    std::string mantissa = shortest.substr(0, e);
    int exponent = std::atoi(shortest.c_str() + e + 1);
    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    const size_t point = mantissa.find('.');
    std::string digits = mantissa;
    int wholeDigits = static_cast<int>(mantissa.size());
    if (point != std::string::npos) {
        digits.erase(point, 1);
        wholeDigits = static_cast<int>(point);
    }
    const int decimalPoint = wholeDigits + exponent;  // digits before the point
    std::string out;
    if (decimalPoint <= 0) {
        out = "0." + std::string(static_cast<size_t>(-decimalPoint), '0') + digits;
    } else if (decimalPoint >= static_cast<int>(digits.size())) {
        out = digits + std::string(static_cast<size_t>(decimalPoint) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(decimalPoint)) + "." +
              digits.substr(static_cast<size_t>(decimalPoint));
    }
    return sign + out;
}
#endif

}  // namespace

std::string FloatText::ShortestFixed(float value) {
#if ORDERUP_FLOAT_CHARCONV
    // The widest float in fixed form is a sign and 39 digits.
    char digits[64];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    return std::string(digits, result.ptr);
#else
    return Fixed(fmt::format("{}", value));
#endif
}

double FloatText::NearestDouble(float value) {
#if ORDERUP_FLOAT_CHARCONV
    char digits[32];
    const auto printed = std::to_chars(digits, digits + sizeof digits, value);
    double nearest = value;
    std::from_chars(digits, printed.ptr, nearest);
    return nearest;
#else
    // The browser's C library knows no locale but "C": a point is the decimal point.
    return std::strtod(fmt::format("{}", value).c_str(), nullptr);
#endif
}

}  // namespace core
