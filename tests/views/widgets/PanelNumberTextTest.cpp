/*
 * Checks number parsing and formatting with tables of inputs and exact expected results.
 * Fixed-place output is compared as text, while unrounded output is also fed back through the
 * parser, so that test depends on both directions agreeing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "views/widgets/PanelNumberText.h"

using namespace rigwell;

TEST(PanelNumberText, ParsesDecimalNumbersOnly) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // Rejected input must give an empty optional, which differs from a parsed 0. 1e400 is well
    // formed but exceeds the range of double, so it is rejected too.
    const std::vector<Case> cases = {
        {"12", 12},       {"-2", -2},       {"+3.5", 3.5},     {".5", 0.5},    {"5.", 5},
        {"1e3", 1000},    {"-1.5E-2", -0.015}, {" 7 ", 7},     {"0", 0},
        {"", std::nullopt},  {"-", std::nullopt},  {".", std::nullopt},   {"1e", std::nullopt},
        {"--1", std::nullopt}, {"+-1", std::nullopt}, {"1,5", std::nullopt}, {"abc", std::nullopt},
        {"inf", std::nullopt}, {"-nan", std::nullopt}, {"1e400", std::nullopt}, {"0x10", std::nullopt},
        {"12px", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseDecimal(c.text), c.value) << "'" << c.text << "'";
    }
    EXPECT_EQ(parseDecimal(QStringLiteral("−2")), std::nullopt);  // a typographic minus is not a sign
}

TEST(PanelNumberText, FormatsFixedPlacesWithHalvesAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Ties such as 0.125 are exact in binary and go away from zero, to 0.13. The double nearest
    // 1.005 lies just below it, hence 1.00. Results that round to zero lose their minus sign.
    const std::vector<Case> cases = {
        {12, 1, "12.0"},     {-45.46, 1, "-45.5"}, {1, 2, "1.00"},     {-0.748, 2, "-0.75"},
        {0.25, 1, "0.3"},    {-0.25, 1, "-0.3"},   {2.5, 0, "3"},      {0.125, 2, "0.13"},
        {1.005, 2, "1.00"},  {9.96, 1, "10.0"},    {-99.95, 1, "-100.0"}, {-0.04, 1, "0.0"},
        {-0.0, 2, "0.00"},   {123456789.25, 1, "123456789.3"}, {1e99, 1, "1e+99"},
        {-2e21, 2, "-2e+21"}, {999999999999999.9, 0, "1000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFixed(c.value, c.decimals).toStdString(), c.text) << c.value;
    }
}

TEST(PanelNumberText, UnroundedTextReadsBackExactly) {
    for (double v : {0.1 + 0.2, 1e-7, 123.456, -2.0, 1e21, 0.5}) {
        const QString text = formatUnrounded(v);
        const auto back = parseDecimal(text);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(back) << text.toStdString();
        EXPECT_EQ(*back, v);
    }
    EXPECT_EQ(formatUnrounded(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(formatUnrounded(-2), QStringLiteral("-2"));
}
