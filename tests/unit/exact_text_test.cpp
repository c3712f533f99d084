// The exact decimal texts of the account, case by case: the digits were worked out apart from
// the code, in exact fractions.
#include "calc/exact_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace vomb {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(ExactText, WritesEveryDigitOfAWorkingValueInUnits) {
    struct Case {
        BinaryParts value;  // in counts
        const char* text;
    };
    const Case cases[] = {
        {{1, 0}, "0,0001"},
        {{kTop, -63}, "0,0001"},  // the same value, normalised
        {{12345, 0, true}, "-1,2345"},
        {{1000000, 0}, "100"},
        {{5, -1}, "0,00025"},
        {{0, 0}, "0"},
        {{0, -63, true}, "0"},        // no sign for a negative zero
        {{1, -1, true}, "-0,00005"},  // a sign for any other value below a count
        {{3, 70}, "354177486215223391,0272"},
        {{1, -64}, "0,00000000000000000000000542101086242752217003726400434970855712890625"},
        // 0,12501 roubles as the working format holds it: the tail is the binary's own.
        {{0x9c43333333333333, -53}, "0,125009999999999999997779553950749686919152736663818359375"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExactText(c.value), c.text) << c.value.significand << " × 2^" << c.value.exponent;
    }
}

TEST(ExactText, WritesTheSmallestSubnormalToItsLastDigit) {
    // 2^-16445 counts: 16445 decimals in counts, four more in units, the last of them a 5.
    const std::string text = ExactText({1, -16445});
    ASSERT_EQ(text.size(), 2 + 16445 + 4);
    EXPECT_EQ(text.substr(0, 6), "0,0000");
    EXPECT_EQ(text.back(), '5');
}

TEST(ExactText, FindsAWorkingValueHalfwayBetweenCounts) {
    struct Case {
        BinaryParts value;
        bool halfway;
    };
    const Case cases[] = {
        {{1, -1}, true},           // 0,5
        {{3, -1}, true},           // 1,5
        {{1, -1, true}, true},     // -0,5
        {{kTop, -64}, true},       // 0,5 with the whole significand below the point
        {{5, -2}, false},          // 1,25
        {{3, -2}, false},          // 0,75
        {{1, -64}, false},         // far below a half
        {{kTop, -65}, false},      // 0,25: every bit below the point
        {{1, 0}, false},           // a whole count
        {{kTop + 1, -63}, false},  // just above one count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsHalfwayCount(c.value), c.halfway)
            << c.value.significand << " × 2^" << c.value.exponent;
    }
}

TEST(ExactText, WritesARatioToItsEndOrCutsItWithAnEllipsis) {
    struct Case {
        CountRatio ratio;  // in counts
        const char* text;
    };
    const Case cases[] = {
        {{10, 4}, "0,00025"},
        {{-10, 4}, "-0,00025"},
        {{10, -4}, "-0,00025"},  // the sign of the denominator counts as well
        {{0, 7}, "0"},
        {{1000000, 1}, "100"},
        {{1, 3}, "0,000033333333333333333333333333…"},
        {{2, 3}, "0,000066666666666666666666666666…"},       // cut, never rounded
        {{1, 1 << 26}, "0,000000000001490116119384765625"},  // exactly 30 decimals
        {{1, 1 << 27}, "0,000000000000745058059692382812…"},
        {{ExactInt{kMax} * kMax, 1}, "8507059173023461584739690778423250,1249"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RatioText(c.ratio), c.text) << c.text;
    }
}

TEST(ExactText, RoundsARatioOnceToKopecksHalfAwayFromZero) {
    struct Case {
        CountRatio ratio;
        std::optional<std::int64_t> count;
    };
    const Case cases[] = {
        {{49, 1}, 0},
        {{50, 1}, 100},  // half a kopeck: away from zero
        {{-50, 1}, -100},
        {{150, 1}, 200},
        {{250, 1}, 300},  // not to the even kopeck
        {{100, 2}, 100},
        {{-100, -2}, 100},
        {{149, 1}, 100},
        {{1, 3}, 0},
        {{kMax, 1}, 9223372036854775800},
        {{-kMax - 1, 1}, -9223372036854775800},
        {{ExactInt{kMax} * 2, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Amount> rounded = RoundOnceToKopecks(c.ratio);
        ASSERT_EQ(rounded.has_value(), c.count.has_value());
        if (rounded) {
            EXPECT_EQ(rounded->count(), *c.count);
        }
    }
}

}  // namespace
}  // namespace vomb
