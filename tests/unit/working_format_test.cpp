#include "calc/working_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <utility>

#if !VOMB_PORTABLE_ARITHMETIC
#include <cfenv>

#include "calc/x87_control.h"
#endif

#include "calc/errors.h"
#include "extended_test_support.h"

namespace vomb {
namespace {

__extension__ using Wide = __int128;
__extension__ using UWide = unsigned __int128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The exact integer `value` rounded to 64 significant bits, ties to even, as an Extended.
Extended RoundToFormat(Wide value) {
    const bool negative = value < 0;
    UWide magnitude = negative ? -static_cast<UWide>(value) : static_cast<UWide>(value);
    int shift = 0;
    while ((magnitude >> shift) >> 64 != 0) ++shift;
    UWide kept = magnitude >> shift;
    if (shift > 0) {
        const UWide rest = magnitude & ((UWide{1} << shift) - 1);
        const UWide half = UWide{1} << (shift - 1);
        if (rest > half || (rest == half && (kept & 1) == 1)) ++kept;
    }
    // kept may have rounded up to 2^64, one bit more than a 64-bit integer holds.
    const long double significand =
        static_cast<long double>(static_cast<std::uint64_t>(kept >> 1)) * 2 +
        static_cast<long double>(static_cast<std::uint64_t>(kept & 1));
    const long double result = std::ldexp(significand, shift);
    return FromLongDouble(negative ? -result : result);
}

// The exact quotient numerator / denominator rounded to a whole count, ties to even.
Wide RoundedQuotient(Wide numerator, Wide denominator) {
    if (denominator < 0) numerator = -numerator, denominator = -denominator;
    Wide q = numerator / denominator;
    Wide r = numerator % denominator;
    if (r < 0) r = -r;
    if (2 * r > denominator || (2 * r == denominator && q % 2 != 0)) q += numerator < 0 ? -1 : 1;
    return q;
}

// Counts drawn to reach both range ends, small values and zero.
std::int64_t DrawCount(std::mt19937_64& random) {
    switch (random() % 6) {
        case 0:
            return static_cast<std::int64_t>(random());
        case 1:
            return kMax - static_cast<std::int64_t>(random() % 1000);
        case 2:
            return kMin + static_cast<std::int64_t>(random() % 1000);
        case 3:
            return static_cast<std::int64_t>(random() % 2000001) - 1000000;
        case 4:
            return 0;
        default:
            return static_cast<std::int64_t>(random() % 20000000000001) - 10000000000000;
    }
}

TEST(WorkingFormat, ProductsOfCountsRoundToNearestEven) {
    std::mt19937_64 random(1);
    for (int i = 0; i < 300000; ++i) {
        const std::int64_t a = DrawCount(random);
        const std::int64_t b = DrawCount(random);
        const Extended product = Multiply(ToExtended(Amount(a)), ToExtended(Amount(b)));
        ASSERT_EQ(product, RoundToFormat(Wide{a} * b)) << a << " * " << b;
    }
}

// A product of two counts divided once, then stored: the count is the exact quotient rounded to
// the nearest count, ties to even, while the product stays below 2^63 in magnitude.
TEST(WorkingFormat, QuotientOfAnExactProductStoresTheExactRoundedCount) {
    std::mt19937_64 random(2);
    int checked = 0;
    while (checked < 300000) {
        const std::int64_t a = static_cast<std::int64_t>(random() % 4000000000001) - 2000000000000;
        const std::int64_t b = static_cast<std::int64_t>(random() % 4000001) - 2000000;
        std::int64_t d = static_cast<std::int64_t>(random() % 3000000) + 1;
        if (random() % 4 == 0) d = 2 * (a % 1000 + 1001);  // even divisors make ties likely
        const Wide product = Wide{a} * b;
        if (product >= Wide{kMax} || product <= Wide{kMin}) continue;
        const Amount stored = StoreAsAmount(
            Divide(Multiply(ToExtended(Amount(a)), ToExtended(Amount(b))), ToExtended(Amount(d))));
        ASSERT_EQ(Wide{stored.count()}, RoundedQuotient(product, d))
            << a << " * " << b << " / " << d;
        ++checked;
    }
}

TEST(WorkingFormat, StoreRoundsToEvenAndChecksTheRange) {
    const auto store = [](long double v) { return StoreAsAmount(FromLongDouble(v)); };
    EXPECT_EQ(store(2.5L).count(), 2);
    EXPECT_EQ(store(3.5L).count(), 4);
    EXPECT_EQ(store(-2.5L).count(), -2);
    EXPECT_EQ(store(-0.4L).count(), 0);
    EXPECT_EQ(StoreAsAmount(static_cast<Extended>(kMax)).count(), kMax);
    EXPECT_EQ(store(-0x1p63L).count(), kMin);
    EXPECT_THROW(store(0x1p63L), EInvalidOp);
    EXPECT_THROW(store(-0x1p63L - 1), EInvalidOp);
    EXPECT_THROW(store(std::nanl("")), EInvalidOp);
    EXPECT_THROW(store(-HUGE_VALL), EInvalidOp);
    // A subnormal (about 10^-4940) stores as zero.
    EXPECT_EQ(StoreAsAmount(Divide(1, PowerOfTen(4608)) / PowerOfTen(320) / PowerOfTen(12)).count(),
              0);
}

TEST(WorkingFormat, FaultsAreFoundWhereTheyArise) {
    EXPECT_THROW(Divide(0, 0), EInvalidOp);
    EXPECT_THROW(Divide(1, 0), EZeroDivide);
    EXPECT_THROW(Divide(-5, 0), EZeroDivide);
    // The largest finite value of the format, (2^64 - 1) × 2^16320.
    const Extended huge = FromLongDouble(std::ldexp(static_cast<long double>(~0ULL), 16320));
    EXPECT_THROW(Multiply(huge, 2), EOverflow);
    EXPECT_THROW(Divide(huge, FromLongDouble(0.5L)), EOverflow);
    EXPECT_EQ(ToLongDouble(Multiply(huge, 1)), ToLongDouble(huge));
    // Nothing is left behind: the next operations are ordinary.
    EXPECT_EQ(ToLongDouble(Divide(1, 4)), 0.25L);
    EXPECT_EQ(ToLongDouble(Multiply(3, 4)), 12);
}

#if !VOMB_PORTABLE_ARITHMETIC
TEST(WorkingFormat, SettingsRestoreFullPrecisionAndRoundingToNearest) {
    std::fesetround(FE_UPWARD);
    x87::SetPrecision(x87::kPrecision53);
    InstallArithmeticSettings();
    // 1 + 2^-63 exists only with the full 64-bit significand; 2.5 stores as the even 2 only
    // when rounding to nearest.
    volatile Extended tiny = 0x1p-63L;
    EXPECT_EQ((1 + tiny) - 1, tiny);
    EXPECT_EQ(StoreAsAmount(2.5L).count(), 2);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// Code loaded into the process may unmask the unit's exceptions; an overflow while reading a text
// would then end the process instead of failing the reading.
TEST(WorkingFormat, SettingsMaskTheUnitsExceptions) {
    constexpr std::uint16_t kExceptionMasks = 0x003f;
    // Flags left pending by earlier work (an overflow, an inexact result) under masks that are
    // then taken away: the next waiting instruction would trap unless the flags are cleared first.
    volatile long double huge = 0x1p16000L;
    huge = huge * huge;
    x87::SetControlWord(static_cast<std::uint16_t>(x87::ControlWord() & ~kExceptionMasks));
    EXPECT_EQ(TryTextToAmount("1E499"), std::nullopt);
    EXPECT_EQ(TryTextToAmount("1" + std::string(5000, '0')), std::nullopt);
    EXPECT_THROW(PercentOf(Amount::Max(), Amount::Max()), EInvalidOp);
    EXPECT_EQ(x87::ControlWord() & kExceptionMasks, kExceptionMasks);
}

// The unit proves its 64-bit significands before the calculations use it; one that computes in
// 53 bits, as an emulator may, fails the check.
TEST(WorkingFormat, TheX87CheckTellsFullPrecisionFromLess) {
    EXPECT_TRUE(X87KeepsFullPrecision());
    EXPECT_EQ(ActiveWorkingFormat(), WorkingFormat::kX87);
    for (const std::uint16_t precision : {x87::kPrecision53, x87::kPrecision24}) {
        x87::SetPrecision(precision);
        EXPECT_FALSE(X87ComputesFullPrecisionNow()) << precision;
    }
    x87::SetPrecision(x87::kPrecision64);
    EXPECT_TRUE(X87ComputesFullPrecisionNow());
}
#endif

// With the x87 check failed, the calculations run in the portable format; without an x87 format
// built in, they always do.
TEST(WorkingFormat, AFailedCheckLeavesThePortableFormat) {
    DecideWorkingFormat(false);
    EXPECT_EQ(ActiveWorkingFormat(), WorkingFormat::kPortable);
    EXPECT_EQ(WorkingFormatName(ActiveWorkingFormat()), "portable");
    DecideWorkingFormat(true);
    EXPECT_EQ(ActiveWorkingFormat(), kHasX87Format ? WorkingFormat::kX87 : WorkingFormat::kPortable);
}

// Decompose and MakeExtended are inverses: the parts of a value build that value, bit for bit,
// down to the subnormal ones; and parts in either format's form build the same portable value.
TEST(WorkingFormat, PartsOfAValueBuildItAgain) {
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    const std::pair<std::uint16_t, std::uint64_t> portable_bits[] = {
        {0x3fff, kTop},                // 1
        {0xc000, kTop | kTop >> 2},    // -2,5
        {0x0000, 0},                   // 0
        {0x8000, 0},                   // -0
        {0x0001, kTop},                // the smallest normal value
        {0x0000, kTop >> 1},           // a subnormal one
        {0x8000, 1},                   // the smallest subnormal, negative
        {0x7ffe, ~std::uint64_t{0}},   // the largest finite value
        {0x3ffd, 0xaaaaaaaaaaaaaaab},  // 1/3
    };
    for (const auto& [sign_exponent, significand] : portable_bits) {
        const auto x = portable::Extended::FromBits(sign_exponent, significand);
        const BinaryParts parts = Decompose(x);
        const auto built = MakeExtended<portable::Extended>(parts);
        EXPECT_EQ(built.sign_exponent(), sign_exponent) << std::hex << significand;
        EXPECT_EQ(built.significand(), significand) << std::hex << significand;
        const auto rounded =
            portable::FromSignificand(parts.negative, parts.significand, parts.exponent);
        EXPECT_EQ(rounded.sign_exponent(), sign_exponent) << std::hex << significand;
        EXPECT_EQ(rounded.significand(), significand) << std::hex << significand;
    }
    const BinaryParts one = Decompose(ToExtended(Amount(1)));
    EXPECT_EQ(one.significand, kTop);
    EXPECT_EQ(one.exponent, -63);
    EXPECT_FALSE(one.negative);
#if !VOMB_PORTABLE_ARITHMETIC
    const X87Extended values[] = {
        1,           -2.5L,        0,        -0.0L,    0x1p-16382L,
        0x1p-16383L, -0x1p-16445L, LDBL_MAX, 1.0L / 3, PowerOfTen<X87Extended>(4608)};
    for (const X87Extended v : values) {
        const BinaryParts parts = Decompose(v);
        const X87Extended built = MakeExtended<X87Extended>(parts);
        EXPECT_EQ(built, v) << static_cast<double>(v);
        EXPECT_EQ(std::signbit(built), std::signbit(v)) << static_cast<double>(v);
        // The x87 form's parts of a subnormal value, normalised, build the portable value too.
        const auto portable = MakeExtended<portable::Extended>(parts);
        const auto rounded =
            portable::FromSignificand(parts.negative, parts.significand, parts.exponent);
        EXPECT_EQ(portable.sign_exponent(), rounded.sign_exponent()) << static_cast<double>(v);
        EXPECT_EQ(portable.significand(), rounded.significand()) << static_cast<double>(v);
    }
#endif
}

TEST(WorkingFormat, PowersOfTenAreCorrectlyRounded) {
    // Exact up to 10^27: each is ten times the one before.
    for (unsigned n = 1; n <= 27; ++n) EXPECT_EQ(PowerOfTen(n), PowerOfTen(n - 1) * 10) << n;
    // 10^28 needs 65 bits: 10^28 = 0x204FCE5E3E25026110000000, rounded to 64 bits.
    EXPECT_EQ(PowerOfTen(28), RoundToFormat(Wide{1000000000000000000} * 10000000000));
    EXPECT_EQ(PowerOfTen(32), RoundToFormat(Wide{10000000000000000} * 10000000000000000));
    // The larger constants agree with the C library's correctly rounded reading of 1e{n}, where
    // its long double is the working format itself.
    if (std::numeric_limits<long double>::digits == 64) {
        for (unsigned n : {64u, 96u, 480u, 512u, 1024u, 4096u, 4608u}) {
            EXPECT_EQ(ToLongDouble(PowerOfTen(n)),
                      std::strtold(("1e" + std::to_string(n)).c_str(), nullptr))
                << n;
        }
    }
}

}  // namespace
}  // namespace vomb
