#include "platform/core/FloatText.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

// libc++ before 15 (the browser toolchain's) has no floating-point to_chars; fmt finds
// the same shortest digits there.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#define ORDERUP_FLOAT_CHARCONV 0
#else
#define ORDERUP_FLOAT_CHARCONV 1
#endif

namespace core {
namespace {

// fmt's shortest digits of `value` in fixed notation, as to_chars writes them. A whole
// number shows its exact digits (1.5e10f is 15000000512, whose shortest digits would be
// 1.5e+10); others are below 2^23, where fmt writes an exponent only for small ones
// ("1.5e-05").
std::string Fixed(float value) {
    if (std::isfinite(value) && std::trunc(value) == value) return fmt::format("{:.0f}", value);
    const std::string shortest = fmt::format("{}", value);
    const size_t e = shortest.find('e');
    if (e == std::string::npos) return shortest;
    std::string mantissa = shortest.substr(0, e);
    const int exponent = std::atoi(shortest.c_str() + e + 1);
    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits = mantissa;
    int wholeDigits = static_cast<int>(mantissa.size());
    if (const size_t point = mantissa.find('.'); point != std::string::npos) {
        digits.erase(point, 1);
        wholeDigits = static_cast<int>(point);
    }
    // Digits before the point: none here, the number being below one.
    const int decimalPoint = wholeDigits + exponent;
    return sign + "0." + std::string(static_cast<size_t>(-decimalPoint), '0') + digits;
}

// fmt's shortest form ("1982005500000000", "6.3058215e+10", "35") with an exponent, as
// to_chars writes it: "1.9820055e+15", "6.3058215e+10", "3.5e+01".
std::string Scientific(const std::string& shortest) {
    std::string sign, digits;
    int exponent = 0;  // of the first digit
    size_t i = 0;
    if (i < shortest.size() && shortest[i] == '-') sign = "-", ++i;
    int pointAt = -1, count = 0;
    for (; i < shortest.size() && shortest[i] != 'e'; ++i) {
        if (shortest[i] == '.') {
            pointAt = count;
            continue;
        }
        digits += shortest[i];
        ++count;
    }
    if (pointAt < 0) pointAt = count;
    if (i < shortest.size()) exponent = std::atoi(shortest.c_str() + i + 1);
    // Leading zeros (none in a whole number but zero) and trailing ones carry no digit.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return sign + "0e+00";
    exponent += pointAt - 1 - static_cast<int>(first);
    digits = digits.substr(first);
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    out += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) out += '0';
    return out + std::to_string(magnitude);
}

// A minus or none, then digits with at most one point, at least one digit.
bool IsFixedNotation(std::string_view text) {
    size_t i = !text.empty() && text.front() == '-' ? 1 : 0;
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

#if ORDERUP_FLOAT_CHARCONV
template <typename T>
std::optional<T> FromChars(std::string_view text) {
    // from_chars' fixed form is strtod's without an exponent, which still has "inf", "nan"
    // and hexadecimal digits; the check first keeps to plain decimals.
    if (!IsFixedNotation(text)) return std::nullopt;
    T value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}
#endif

template <typename T, typename Read>
std::optional<T> FromC(std::string_view text, Read read) {
    if (!IsFixedNotation(text)) return std::nullopt;
    // The point is the "C" locale's, the only one the browser's C library has and the one
    // the game never leaves elsewhere.
    const std::string copy(text);
    char* stop = nullptr;
    errno = 0;
    const T value = read(copy.c_str(), &stop);
    if (errno == ERANGE || stop != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> FloatText::ParseFixed(std::string_view text) {
#if ORDERUP_FLOAT_CHARCONV
    return FromChars<double>(text);
#else
    return ParseFixedFromC(text);
#endif
}

std::optional<float> FloatText::ParseFixedFloat(std::string_view text) {
#if ORDERUP_FLOAT_CHARCONV
    return FromChars<float>(text);
#else
    return ParseFixedFloatFromC(text);
#endif
}

std::optional<double> FloatText::ParseFixedFromC(std::string_view text) {
    return FromC<double>(text, [](const char* s, char** end) { return std::strtod(s, end); });
}

std::optional<float> FloatText::ParseFixedFloatFromC(std::string_view text) {
    return FromC<float>(text, [](const char* s, char** end) { return std::strtof(s, end); });
}

std::string FloatText::ShortestFixed(float value) {
#if ORDERUP_FLOAT_CHARCONV
    // The widest float in fixed form is a sign and 39 digits.
    char digits[64];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    return std::string(digits, result.ptr);
#else
    return ShortestFixedFromFmt(value);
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
    return NearestDoubleFromFmt(value);
#endif
}

std::string FloatText::ShortestFixedFromFmt(float value) {
    return Fixed(value);
}

double FloatText::NearestDoubleFromFmt(float value) {
    std::string text = fmt::format("{}", value);
    if (std::isfinite(value) && std::trunc(value) == value) {
        // to_chars writes the shorter of the exact digits and the shortest ones with an
        // exponent (the exact ones on a tie), and the two read back differently.
        const std::string exact = fmt::format("{:.0f}", value);
        const std::string scientific = Scientific(text);
        text = scientific.size() < exact.size() ? scientific : exact;
    }
    // fmt writes a point whatever the locale; strtod reads one in the "C" locale, the only
    // one the browser's C library has, and the one the game never leaves elsewhere.
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace core
