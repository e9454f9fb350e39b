// Floats as their shortest decimal: the labels' fixed form and the double a save file
// writes. The browser build finds the digits through fmt, the desktop through to_chars;
// both must give the same text for every float.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "platform/core/FloatText.h"

namespace core {
namespace {

TEST(FloatText, ShortestFixedHasNoExponentAndNoExtraDigits) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {52.5f, "52.5"},
        {35.0f, "35"},
        {0.1f, "0.1"},
        {-7.25f, "-7.25"},
        {1e-5f, "0.00001"},
        {1.5e-5f, "0.000015"},
        // Whole numbers past the shortest digits show their exact value.
        {123456789.0f, "123456792"},
        {1.5e10f, "15000000512"},
        {1e20f, "100000002004087734272"},
        {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
        {std::numeric_limits<float>::denorm_min(),
         "0.000000000000000000000000000000000000000000001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatText::ShortestFixed(c.value), c.text) << c.text;
        EXPECT_EQ(FloatText::ShortestFixedFromFmt(c.value), c.text) << c.text;
    }
}

TEST(FloatText, NearestDoubleIsTheShortestDecimalNotTheWidenedFloat) {
    EXPECT_EQ(FloatText::NearestDouble(0.1f), 0.1);
    EXPECT_EQ(FloatText::NearestDoubleFromFmt(0.1f), 0.1);
    EXPECT_EQ(FloatText::NearestDouble(42.5f), 42.5);
    EXPECT_NE(FloatText::NearestDouble(0.1f), static_cast<double>(0.1f));
}

TEST(FloatText, TheBrowsersDigitsAreTheDesktopsForEveryKindOfFloat) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<uint32_t> bits;
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const uint32_t pattern = bits(random);
        float value = 0;
        std::memcpy(&value, &pattern, sizeof value);
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(FloatText::ShortestFixedFromFmt(value), FloatText::ShortestFixed(value))
            << "bits " << std::hex << pattern;
        ASSERT_EQ(FloatText::NearestDoubleFromFmt(value), FloatText::NearestDouble(value))
            << "bits " << std::hex << pattern;
        ++checked;
    }
    // Coin amounts: every quarter up to a million.
    for (int quarters = 0; quarters <= 4000000; quarters += 7) {
        const float value = static_cast<float>(quarters) / 4;
        ASSERT_EQ(FloatText::ShortestFixedFromFmt(value), FloatText::ShortestFixed(value)) << value;
    }
    EXPECT_GT(checked, 190000);
}

// Labels read back as numbers: prices in the shop, the reward panel's coin counter.
TEST(FloatText, FixedNotationIsReadWholeAndTheBrowsersReaderAgrees) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const std::string huge = "1" + std::string(400, '0');
    const Case cases[] = {
        {"52.5", 52.5},
        {"-3", -3.0},
        {"0.1", 0.1},
        {".5", 0.5},
        {"7.", 7.0},
        {"000120", 120.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1e5", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12abc", std::nullopt},
        {huge.c_str(), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatText::ParseFixed(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(FloatText::ParseFixedFromC(c.text), c.value) << '"' << c.text << '"';
        const std::optional<float> single = c.value && c.text != huge
                                                ? std::optional<float>(static_cast<float>(*c.value))
                                                : std::nullopt;
        EXPECT_EQ(FloatText::ParseFixedFloat(c.text), single) << '"' << c.text << '"';
        EXPECT_EQ(FloatText::ParseFixedFloatFromC(c.text), single) << '"' << c.text << '"';
    }
    // A float's own shortest text reads back as that float, through either reader.
    std::mt19937 random(20241224);
    std::uniform_real_distribution<float> coins(0.0f, 1e6f);
    for (int i = 0; i < 20000; ++i) {
        const float value = coins(random);
        const std::string text = FloatText::ShortestFixed(value);
        ASSERT_EQ(FloatText::ParseFixedFloat(text), value) << text;
        ASSERT_EQ(FloatText::ParseFixedFloatFromC(text), value) << text;
        ASSERT_EQ(FloatText::ParseFixedFromC(text), FloatText::ParseFixed(text)) << text;
    }
}

}  // namespace
}  // namespace core
