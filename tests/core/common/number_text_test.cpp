/*
 * Checks that number_to_text writes the shortest text that reads back as the same double: no
 * trailing ".0", negative zero as "0", plain digits for 0.0001 and a fifteen-digit integer part,
 * but exponent form for 1e-05 and 1e+16.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

TEST(NumberText, ShortestRoundTrip) {
    const std::pair<double, const char*> cases[] = {
        {12.0, "12"}, {12.5, "12.5"}, {1234567894.0, "1234567894"}, {0.1, "0.1"}, {-3.0, "-3"},
        {0.0, "0"}, {-0.0, "0"}, {1e20, "1e+20"}, {2.0 / 3.0, "0.6666666666666666"}, {7705123456.0, "7705123456"},
        {0.0001, "0.0001"}, {0.00012, "0.00012"}, {0.00001, "1e-05"}, {-0.0001, "-0.0001"}, {1.5e-7, "1.5e-07"},
        {123456789012345.6, "123456789012345.6"}, {1.5e16, "1.5e+16"}, {1e16, "1e+16"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(korval::number_to_text(value), text) << value;
}
