/*
 * Compares the text of float balances with exact strings, both the label form with its K suffix
 * and the plain digits used at extreme sizes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "progress/CoinText.h"

namespace {

TEST(CoinText, ShowsTheBalanceAsTheLabelsDo) {
    struct Case {
        float balance;
        const char* text;
    };
    // The K form starts at exactly 1000 and divides by 1000, so 999.99 keeps its digits, 1000.5
    // becomes 1.0005K and a million is still counted in K.
    const Case cases[] = {
        {35, "35"},          {52.5f, "52.5"},    {7.5f, "7.5"},        {0, "0"},
        {-0.0f, "0"},        {0.1f, "0.1"},      {35.1f, "35.1"},      {999.5f, "999.5"},
        {999.99f, "999.99"}, {1000, "1K"},       {1000.5f, "1.0005K"}, {2500, "2.5K"},
        {12345, "12.345K"},  {1000000, "1000K"}, {-3, "-3"},           {-2.5f, "-2.5"},
        {-1500, "-1500"},  // the K form is for thousands and up only
        {0.0001f, "0.0001"},
    };
    for (const Case& c : cases) EXPECT_EQ(progress::CoinText(c.balance), c.text) << c.balance;
}

TEST(CoinText, FloatTextNeverUsesAnExponent) {
    EXPECT_EQ(progress::FloatText(1e9f), "1000000000");
    EXPECT_EQ(progress::FloatText(1e-5f), "0.00001");
    const std::string widest = progress::FloatText(-std::numeric_limits<float>::max());
    // A minus sign and the 39 digits of the largest float make 40 characters.
    EXPECT_EQ(widest.size(), 40u) << widest;
}

}  // namespace
