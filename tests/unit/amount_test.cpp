/*
 * Checks decimal amounts held as a signed 64-bit count of ten-thousandths, so that "0,125" is
 * 1250. Reading from text comes first, by a table of examples and then by random strings compared
 * with separate integer arithmetic. The later tests lean on that reader: they build their operands
 * with TextToAmount and compare results through AmountToText, so a fault in either conversion can
 * also show up in the rounding and percentage tests. Halfway cases go to the even neighbour
 * throughout, and failures are checked by exception type and message.
 */
#include "calc/amount.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "calc/errors.h"

namespace vomb {
namespace {

// The ends of the count's range; as amounts they read 922337203685477,5807 and
// -922337203685477,5808.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct ReadCase {
    std::string text;
    std::optional<std::int64_t> count;  // no value: the text must fail
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. It makes a failing case show its quoted text, which keeps leading and trailing spaces
// visible.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << "'" << c.text << "'";
}

class TextToAmountTest : public testing::TestWithParam<ReadCase> {};

TEST_P(TextToAmountTest, ReadsOrFailsWithTheTextInTheMessage) {
    const ReadCase& c = GetParam();
    if (c.count) {
        EXPECT_EQ(TextToAmount(c.text).count(), *c.count);
    } else {
        // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE is
        // reached only when the call returns, and an exception of another type leaves the handler
        // and fails the test.
        try {
            TextToAmount(c.text);
            ADD_FAILURE() << "read '" << c.text << "' without an error";
        } catch (const EConvertError& e) {
            // The message quotes the text as it was given, spaces included: "   " is reported with
            // its three spaces.
            EXPECT_EQ(e.Message(), "'" + c.text + "' is not a valid floating point value");
        }
        // The same text through the non-throwing reader must give an empty optional.
        EXPECT_FALSE(TryTextToAmount(c.text).has_value());
    }
}

// Each case becomes a test of its own. For the ties, 0,00015 is 1.5 counts and goes to 2, while
// 0,00025 is 2.5 counts and also goes to 2.
INSTANTIATE_TEST_SUITE_P(
    Examples, TextToAmountTest,
    testing::Values(
        // plain forms, spaces, signs, the lone comma
        ReadCase{"0,125", 1250}, ReadCase{" 12,5 ", 125000}, ReadCase{",5", 5000},
        ReadCase{"5,", 50000}, ReadCase{",", 0}, ReadCase{"-,", 0}, ReadCase{"+7", 70000},
        ReadCase{"007,50", 75000}, ReadCase{"-1234,56", -12345600},
        // five or more decimals round to the count, ties to even
        ReadCase{"0,00005", 0}, ReadCase{"0,00015", 2}, ReadCase{"0,00025", 2},
        ReadCase{"-0,00015", -2}, ReadCase{"0,000051", 1}, ReadCase{"0,00004999", 0},
        // exponents
        ReadCase{"2E3", 20000000}, ReadCase{"1,5e", 15000}, ReadCase{"1,5e+", 15000},
        ReadCase{"25e-1", 25000}, ReadCase{"0E500", 0}, ReadCase{"1E-499", 0},
        ReadCase{"1E499", std::nullopt}, ReadCase{"0E5000", std::nullopt},
        ReadCase{"1e14", 1000000000000000000}, ReadCase{"1e15", std::nullopt},
        // both range ends, and one count beyond each
        ReadCase{"922337203685477,5807", kMax}, ReadCase{"922337203685477,5808", std::nullopt},
        ReadCase{"-922337203685477,5808", kMin}, ReadCase{"-922337203685477,5809", std::nullopt},
        // texts that are no amounts
        ReadCase{"", std::nullopt}, ReadCase{"   ", std::nullopt}, ReadCase{"+", std::nullopt},
        ReadCase{"-", std::nullopt}, ReadCase{"1.5", std::nullopt}, ReadCase{"1 000", std::nullopt},
        ReadCase{"- 3", std::nullopt}, ReadCase{"3-", std::nullopt},
        ReadCase{"1,2,3", std::nullopt}, ReadCase{"\t1", std::nullopt},
        ReadCase{"1\t", std::nullopt}, ReadCase{"e5", std::nullopt}, ReadCase{"abc", std::nullopt},
        ReadCase{"12,50р.", std::nullopt}, ReadCase{"1e5e5", std::nullopt}));

TEST(TextToAmount, DigitStringsBeyondTheFormatFailButLeadingZerosAreHarmless) {
    EXPECT_FALSE(TryTextToAmount(std::string(5000, '9')).has_value());
    EXPECT_EQ(TextToAmount(std::string(6000, '0') + "1").count(), 10000);
    // Thousands of fraction digits scale by powers beyond the format, and read as zero.
    EXPECT_EQ(TextToAmount("0," + std::string(6000, '0') + "1e-4999").count(), 0);
    // The 4900 zeros and the exponent nearly cancel: the value is 10 to the power -99, far below
    // half a count.
    EXPECT_EQ(TextToAmount("1" + std::string(4900, '0') + "e-4999").count(), 0);
}

// Texts of at most 19 significant digits read as their exact value rounded to the count, ties to
// even; checked against integer arithmetic on random digit strings.
TEST(TextToAmount, ShortDigitStringsRoundExactly) {
    // 19 digits times 10000 reach about 10^23, beyond 64 bits. The __extension__ keyword keeps
    // pedantic builds from warning about the non-standard type.
    __extension__ using Wide = __int128;
    // A fixed seed repeats the same strings on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 19);
        Wide n = 0;
        const int decimals = static_cast<int>(random() % 9);  // 0 … 8 fraction digits
        // The comma is placed among the generated digits, so there can't be more decimals than
        // digits.
        if (decimals > digits) continue;
        const bool negative = random() % 2 == 1;
        std::string text = negative ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            const int digit = static_cast<int>(random() % 10);
            n = n * 10 + digit;
            // With no decimals the position equals digits, which d never reaches, so no comma is
            // written. With as many decimals as digits the comma comes first, as in ",123".
            if (d == digits - decimals) text += ',';
            text += static_cast<char>('0' + digit);
        }

        // Scales n to ten-thousandths: two decimals need a factor of 100, four need none, and more
        // than four are divided away below.
        Wide count = n;
        for (int d = decimals; d < 4; ++d) count *= 10;
        if (decimals > 4) {
            Wide divisor = 1;
            for (int d = 4; d < decimals; ++d) divisor *= 10;
            const Wide rest = count % divisor;
            count /= divisor;
            // For "0,00015", n is 15 and the divisor 10, leaving count 1 and rest 5: a tie on an
            // odd count, so it becomes 2.
            if (2 * rest > divisor || (2 * rest == divisor && count % 2 == 1)) ++count;
        }
        // The sign is applied after rounding the magnitude, which makes negative ties mirror
        // positive ones.
        if (negative) count = -count;

        const std::optional<Amount> read = TryTextToAmount(text);
        // Compared while still wide, since narrowing first would hide the overflow. Nineteen
        // digits with few decimals often land here.
        if (count < kMin || count > kMax) {
            EXPECT_FALSE(read.has_value()) << text;
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the optional.
            ASSERT_TRUE(read.has_value()) << text;
            ASSERT_EQ(read->count(), static_cast<std::int64_t>(count)) << text;
        }
    }
}

TEST(AmountText, ShortestDisplayAndCountForms) {
    struct Case {
        std::int64_t count;
        // Trailing zeros are dropped, and the comma with them when no decimals remain.
        const char* text;
        // At least two decimals, and more only where the count needs them: 50000 gives "5,00" but
        // 12340 gives "1,234".
        const char* display;
        const char* count_text;  // all four decimals
    };
    const Case cases[] = {
        {0, "0", "0,00", "0,0000"},
        {1000000, "100", "100,00", "100,0000"},
        {50000, "5", "5,00", "5,0000"},
        {12345000, "1234,5", "1234,50", "1234,5000"},
        {500, "0,05", "0,05", "0,0500"},
        {-500, "-0,05", "-0,05", "-0,0500"},
        {1, "0,0001", "0,0001", "0,0001"},
        {-5000, "-0,5", "-0,50", "-0,5000"},
        {12340, "1,234", "1,234", "1,2340"},
        {123450, "12,345", "12,345", "12,3450"},
        {kMax, "922337203685477,5807", "922337203685477,5807", "922337203685477,5807"},
        {kMin, "-922337203685477,5808", "-922337203685477,5808", "-922337203685477,5808"},
        {-9223372036854770000, "-922337203685477", "-922337203685477,00", "-922337203685477,0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountToText(Amount(c.count)), c.text) << c.count;
        EXPECT_EQ(AmountToDisplayText(Amount(c.count)), c.display) << c.count;
        EXPECT_EQ(AmountToCountText(Amount(c.count)), c.count_text) << c.count;
    }
}

TEST(AmountText, EveryAmountReadsBackExactly) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> any(kMin, kMax);
    // Draws over the full range are nearly all huge, so half of the draws come from -10000 to
    // 10000 to exercise short texts.
    std::uniform_int_distribution<std::int64_t> small(-100000000, 100000000);
    for (int i = 0; i < 200000; ++i) {
        const Amount a(i % 2 ? any(random) : small(random));
        ASSERT_EQ(TextToAmount(AmountToText(a)), a) << a.count();
        ASSERT_EQ(TextToAmount(AmountToDisplayText(a)), a) << a.count();
    }
    // Random draws would practically never hit the ends. The minimum matters most, as its
    // magnitude doesn't fit in a signed 64-bit integer.
    for (const std::int64_t c :
         {kMin, kMin + 1, std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, kMax - 1, kMax}) {
        EXPECT_EQ(TextToAmount(AmountToText(Amount(c))).count(), c);
    }
}

TEST(RoundToHundredths, TiesGoToTheEvenHundredthSymmetrically) {
    // Results are in the shortest form, so 2,505 rounds to "2,5", and a negative amount that
    // rounds to zero loses its minus sign.
    const std::pair<const char*, const char*> cases[] = {
        {"0,125", "0,12"},
        {"0,135", "0,14"},
        {"0,145", "0,14"},
        {"0,155", "0,16"},
        {"-0,125", "-0,12"},
        {"-0,135", "-0,14"},
        {"2,505", "2,5"},
        {"2,515", "2,52"},
        {"0,005", "0"},
        {"-0,005", "0"},
        {"-0,015", "-0,02"},
        {"1234,5651", "1234,57"},
        {"0,0049", "0"},
        {"0,0051", "0,01"},
        {"-0,0051", "-0,01"},
        {"7", "7"},
        {"922337203685477,5807", "922337203685477,58"},
        {"-922337203685477,5808", "-922337203685477,58"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(AmountToText(RoundToHundredths(TextToAmount(in))), out) << in;
    }
}

TEST(PercentOf, RoundsOnceToTheCountWithTiesToEven) {
    struct Case {
        const char* rate;
        const char* amount;
        const char* result;
    };
    const Case cases[] = {
        {"24", "1000", "240"},
        {"2,7", "4,63", "0,125"},
        {"13,5", "100,63", "13,585"},
        {"0,01", "0,5", "0"},
        {"0,01", "1,5", "0,0002"},
        {"0,01", "2,5", "0,0002"},
        {"0,01", "-2,5", "-0,0002"},
        {"100", "922337203685477,5807", "922337203685477,5807"},
        {"-100", "922337203685477,5807", "-922337203685477,5807"},
    };
    // The last two cases need a wide intermediate: 100 % has the count 1000000, and its product
    // with the largest count far exceeds 64 bits although the result fits.
    for (const Case& c : cases) {
        const Amount rate = TextToAmount(c.rate);
        const Amount amount = TextToAmount(c.amount);
        EXPECT_EQ(AmountToText(PercentOf(rate, amount)), c.result)
            << c.rate << " % of " << c.amount;
        // The product is symmetric, so exchanging rate and amount must not change the rounding.
        EXPECT_EQ(PercentOf(amount, rate), PercentOf(rate, amount)) << "operands swapped";
    }
    // Rounding twice: 0,12501 becomes 0,125 and then the even 0,12, not 0,13.
    EXPECT_EQ(AmountToText(RoundToHundredths(PercentOf(TextToAmount("2,7"), TextToAmount("4,63")))),
              "0,12");
    // The exact 13,58505 first becomes 13,585, a tie that goes to the even 13,58; rounding once
    // would give 13,59.
    EXPECT_EQ(
        AmountToText(RoundToHundredths(PercentOf(TextToAmount("13,5"), TextToAmount("100,63")))),
        "13,58");
}

TEST(PercentOf, ResultOutsideTheRangeIsAnInvalidOperation) {
    try {
        // One count above 100 % is enough to push the largest amount out of range.
        PercentOf(TextToAmount("100,0001"), Amount::Max());
        ADD_FAILURE() << "no error";
    } catch (const EInvalidOp& e) {
        EXPECT_EQ(e.Message(), "Invalid floating point operation");
    }
    EXPECT_THROW(PercentOf(Amount::Max(), Amount::Max()), EInvalidOp);
    EXPECT_THROW(PercentOf(Amount::Min(), Amount::Min()), EInvalidOp);
    // The next call behaves as if nothing had happened.
    EXPECT_EQ(PercentOf(TextToAmount("24"), TextToAmount("1000")), TextToAmount("240"));
}

TEST(Errors, KindsAndMessages) {
    // Binding to base references checks the inheritance at compile time and keeps the temporaries
    // alive until the test ends.
    const EMathError& zero_divide = EZeroDivide();
    const EMathError& overflow = EOverflow();
    EXPECT_EQ(zero_divide.Message(), "Floating point division by zero");
    EXPECT_EQ(overflow.Message(), "Floating point overflow");
    EXPECT_STREQ(EInvalidOp().what(), "Invalid floating point operation");
    const Exception& convert = EConvertError(" 1 000 ");
    EXPECT_EQ(convert.Message(), "' 1 000 ' is not a valid floating point value");
    // A null result shows that a conversion error is not a math error, so a handler for EMathError
    // won't catch it.
    EXPECT_EQ(dynamic_cast<const EMathError*>(&convert), nullptr);
}

}  // namespace
}  // namespace vomb
