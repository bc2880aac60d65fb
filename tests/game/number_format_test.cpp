/*
 * Checks the two float-to-text functions side by side, running each value through both the general
 * form and the one-decimal form. Both take their decimal separator from a culture that
 * set_number_culture changes for all later calls, so each test sets the one it relies on before
 * formatting.
 */
#include <gtest/gtest.h>

#include "game/shell/number_format.h"

namespace rm::game {
namespace {

struct Case {
    float value;
    const char* general;
    const char* fixed1;
};

TEST(NumberFormat, GeneralAndFixedTexts) {
    set_number_culture({'.'});
    const Case cases[] = {
        {0, "0", "0.0"},          {100, "100", "100.0"},      {2.5f, "2.5", "2.5"},
        {-15, "-15", "-15.0"},    {1234567, "1234567", "1234567.0"},
        {9999999, "9999999", "9999999.0"},
        {10000000, "1E+07", "10000000.0"},  // exponent form from ten million on
        {12345678, "1.234568E+07", "12345680.0"},  // cut to 7 digits, then one decimal
        {123456789.0f, "1.234568E+08", "123456800.0"},
        {0.45f, "0.45", "0.5"},   {12.25f, "12.25", "12.3"},  {12.36f, "12.36", "12.4"},  // halves go up
        {-0.45f, "-0.45", "-0.5"}, {-0.04f, "-0.04", "0.0"},
        {0.1f, "0.1", "0.1"},     {0.0001f, "0.0001", "0.0"}, {0.00001f, "1E-05", "0.0"},
        {1.0f / 3, "0.3333333", "0.3"},  {99.95f, "99.95", "100.0"}, {99.96f, "99.96", "100.0"},
    };
    // Both forms first cut the value to 7 significant digits. 12345678 thus becomes 1.234568E+07
    // in one and 12345680.0 in the other, with a zero in place of the lost digit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(format_general(c.value), c.general);
        EXPECT_EQ(format_fixed1(c.value), c.fixed1);
    }
}

TEST(NumberFormat, DecimalSeparatorFollowsTheCulture) {
    EXPECT_EQ(culture_for_locale("de_DE.UTF-8").decimal_separator, ',');
    EXPECT_EQ(culture_for_locale("tr_TR").decimal_separator, ',');
    EXPECT_EQ(culture_for_locale("en_GB.UTF-8").decimal_separator, '.');
    EXPECT_EQ(culture_for_locale("C").decimal_separator, '.');
    set_number_culture({','});
    EXPECT_EQ(format_general(2.5f), "2,5");
    EXPECT_EQ(format_fixed1(1200), "1200,0");
    EXPECT_EQ(format_general(12345678), "1,234568E+07");
    // Puts the point back, because the culture outlives this test and would otherwise turn later
    // texts into "2,5".
    set_number_culture({'.'});
}

}  // namespace
}  // namespace rm::game
