// The portable working format against the x87 unit, bit for bit: every operation on ten million
// seeded operand pairs a run (VOMB_DIFFERENTIAL_PAIRS changes the count, VOMB_DIFFERENTIAL_SEED
// the seed), drawn to hit what is hard to get right: ties at the last significand bit, results
// at the subnormal and overflow boundaries, subnormal operands, exact powers of two, infinities,
// zeros of both signs, NaNs, the largest counts and the powers of ten of the text reading.
#include "calc/portable_extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>

#include "calc/working_format.h"
#include "seeded_test_support.h"

namespace vomb {
namespace {

using Portable = portable::Extended;
static_assert(std::numeric_limits<long double>::digits == 64, "the x87 unit is the reference");

std::int64_t Pairs() {
    return static_cast<std::int64_t>(EnvironmentNumber("VOMB_DIFFERENTIAL_PAIRS", 10000000));
}

std::uint64_t Seed() {
    return EnvironmentNumber("VOMB_DIFFERENTIAL_SEED", 20261215);
}

// The x87 unit stores a long double as the significand, then the sign and exponent word.
long double ToX87(Portable x) {
    long double v = 0;
    const std::uint64_t significand = x.significand();
    const std::uint16_t sign_exponent = x.sign_exponent();
    std::memcpy(&v, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &sign_exponent, 2);
    return v;
}

Portable FromX87(long double v) {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, &v, 8);
    std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&v) + 8, 2);
    return Portable::FromBits(sign_exponent, significand);
}

bool SameBits(Portable a, Portable b) {
    return a.sign_exponent() == b.sign_exponent() && a.significand() == b.significand();
}

// The encoding, pasteable into a test: Portable::FromBits(0x3fff, 0x8000000000000000).
std::string Show(Portable x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "FromBits(0x%04x, 0x%016llx)", x.sign_exponent(),
                  static_cast<unsigned long long>(x.significand()));
    return buffer;
}

constexpr int kMaxBiased = 0x7ffe;  // the largest exponent of finite values
constexpr int kBias = Portable::kBias;

class Draw : public SeededRandom {
  public:
    explicit Draw(std::uint64_t salt) : SeededRandom(Seed() * 1000003 + salt) {}

    std::uint16_t Sign() { return OneIn(2) ? Portable::kSignBit : 0; }

    // A normal value with the given biased exponent (clamped to the finite range; at or below 0
    // the significand is shifted into a subnormal).
    Portable WithExponent(int biased, std::uint64_t significand) {
        significand |= Portable::kIntegerBit;
        if (biased > kMaxBiased) biased = kMaxBiased;
        if (biased <= 0) {
            const int shift = 1 - biased;
            significand = shift >= 64 ? 1 : significand >> shift;
            if (significand == 0) significand = 1;
            biased = 0;
        }
        return Portable::FromBits(static_cast<std::uint16_t>(Sign() | biased), significand);
    }

    // A significand of random bits, often with a run of trailing zeros, so that products, sums
    // and quotients come out exact or exactly halfway far more often than random bits would.
    std::uint64_t Significand() {
        std::uint64_t s = Bits() | Portable::kIntegerBit;
        if (OneIn(2)) {
            const auto zeros = static_cast<int>(Below(64));
            s = (s >> zeros) << zeros;
        }
        return s;
    }

    // Any operand, weighted towards the special and boundary values.
    Portable Operand() {
        switch (Below(20)) {
            case 0:
                return Portable::FromBits(Sign(), 0);  // ±0
            case 1:
                return Portable::FromBits(Sign() | 0x7fff, Portable::kIntegerBit);  // ±infinity
            case 2:  // an exact power of two
                return WithExponent(static_cast<int>(Below(kMaxBiased + 64)) - 63,
                                    Portable::kIntegerBit);
            case 3: {  // a subnormal
                const std::uint64_t s = Significand() >> (1 + Below(63));
                return Portable::FromBits(Sign(), s == 0 ? 1 : s);
            }
            case 4:  // just below the largest finite value
                return WithExponent(kMaxBiased - static_cast<int>(Below(70)), Significand());
            case 5:  // just above the smallest normal
                return WithExponent(1 + static_cast<int>(Below(70)), Significand());
            case 6: {  // a count, the largest ones often
                std::int64_t count = static_cast<std::int64_t>(Bits());
                if (OneIn(2)) {
                    count = OneIn(2) ? INT64_MAX - static_cast<std::int64_t>(Below(1000))
                                     : INT64_MIN + static_cast<std::int64_t>(Below(1000));
                }
                return Portable(count);
            }
            case 7:  // a power of ten of the text reading
                return FromX87(PowerOfTen(PowerIndex()));
            case 8: {  // the ends of the finite range
                const std::uint64_t pick = Below(4);
                if (pick == 0) return Portable::FromBits(Sign() | kMaxBiased, ~std::uint64_t{0});
                if (pick == 1) return Portable::FromBits(Sign() | 1, Portable::kIntegerBit);
                if (pick == 2) return Portable::FromBits(Sign(), 1);
                return Portable::FromBits(Sign(), Portable::kIntegerBit - 1);
            }
            case 9:
                if (OneIn(8)) {  // a NaN, quiet or signalling (the significand's bit 62)
                    std::uint64_t s = Bits() | Portable::kIntegerBit;
                    if ((s << 1) == 0) s |= 1;
                    return Portable::FromBits(Sign() | 0x7fff, s);
                }
                [[fallthrough]];
            default:
                return WithExponent(static_cast<int>(Below(kMaxBiased)) + 1, Significand());
        }
    }

    unsigned PowerIndex() {
        switch (Below(3)) {
            case 0:
                return static_cast<unsigned>(Below(32));
            case 1:
                return 32 * static_cast<unsigned>(Below(16));
            default:
                return 512 * static_cast<unsigned>(Below(10));
        }
    }

    // The exponent of a second operand that puts a product (or quotient) near the overflow
    // boundary, into the subnormal range, around the smallest normal, or anywhere.
    int PartnerExponent(int ea, bool product) {
        int target;
        switch (Below(4)) {
            case 0:
                target = kMaxBiased + 1 - static_cast<int>(Below(3));  // overflow or not
                break;
            case 1:
                target = -static_cast<int>(Below(70));  // subnormal results
                break;
            case 2:
                target = static_cast<int>(Below(3));  // around the smallest normal
                break;
            default:
                target = static_cast<int>(Below(kMaxBiased)) + 1;
                break;
        }
        return product ? target - ea + kBias : ea - target + kBias;
    }

    Portable Partner(Portable a, bool product) {
        const int eb = PartnerExponent(a.sign_exponent() & 0x7fff, product);
        if (eb < -63 || eb > kMaxBiased) return Operand();
        return WithExponent(eb, Significand());
    }
};

// Two odd factors whose exact product has 65 significant bits end exactly halfway between two
// values of the format: a tie at the last significand bit.
std::pair<Portable, Portable> TieFactors(Draw& draw) {
    const auto bits_a = static_cast<int>(2 + draw.Below(62));
    const auto odd = [&](int bits) {
        const std::uint64_t top = std::uint64_t{1} << (bits - 1);
        return (draw.Bits() & (top - 1)) | top | 1;
    };
    // Normalised, so the exponents can be moved anywhere, the subnormal range included.
    const std::uint64_t sa = odd(bits_a) << (64 - bits_a);
    const std::uint64_t sb = odd(65 - bits_a) << (bits_a - 1);
    const int ea = static_cast<int>(draw.Below(kMaxBiased)) + 1;
    return {draw.WithExponent(ea, sa), draw.WithExponent(draw.PartnerExponent(ea, true), sb)};
}

// Counts what the results covered, to show the draw reached every hard region.
struct Coverage {
    std::int64_t subnormal = 0;
    std::int64_t infinite = 0;
    std::int64_t zero = 0;
    std::int64_t largest_exponents = 0;

    void Count(Portable r) {
        const int e = r.sign_exponent() & 0x7fff;
        if (e == 0 && r.significand() != 0) ++subnormal;
        if (IsInfinite(r)) ++infinite;
        if (e == 0 && r.significand() == 0) ++zero;
        if (e >= kMaxBiased - 2 && e <= kMaxBiased) ++largest_exponents;
    }
    void ExpectEachAtLeast(std::int64_t n) const {
        EXPECT_GE(subnormal, n);
        EXPECT_GE(infinite, n);
        EXPECT_GE(zero, n);
        EXPECT_GE(largest_exponents, n);
    }
};

// Runs `op` on Pairs() operand pairs of `draw_pair` in both implementations and compares the
// bits; the results must reach every hard region at least `coverage_share` of the time.
template <typename DrawPair, typename Op>
void CompareOperation(std::uint64_t salt, const char* symbol, DrawPair draw_pair, Op op,
                      std::int64_t coverage_share) {
    Draw draw(salt);
    Mismatches mismatches(Seed());
    Coverage coverage;
    for (std::int64_t i = 0; i < Pairs(); ++i) {
        const auto [a, b] = draw_pair(draw);
        const Portable portable = op(a, b);
        const Portable x87 = FromX87(op(ToX87(a), ToX87(b)));
        coverage.Count(x87);
        if (!SameBits(portable, x87)) {
            mismatches.Add(Show(a) + symbol + Show(b) + " gave " + Show(portable) +
                           ", the x87 unit " + Show(x87));
        }
    }
    coverage.ExpectEachAtLeast(Pairs() / coverage_share);
}

TEST(PortableExtended, ProductsMatchTheX87Unit) {
    const auto draw_pair = [](Draw& draw) -> std::pair<Portable, Portable> {
        if (draw.OneIn(4)) return TieFactors(draw);
        const Portable a = draw.Operand();
        return {a, draw.OneIn(3) ? draw.Partner(a, true) : draw.Operand()};
    };
    CompareOperation(1, " * ", draw_pair, [](auto a, auto b) { return a * b; }, 100);
}

TEST(PortableExtended, QuotientsMatchTheX87Unit) {
    const auto draw_pair = [](Draw& draw) -> std::pair<Portable, Portable> {
        const Portable a = draw.Operand();
        switch (draw.Below(4)) {
            case 0:  // a divisor of few bits: exact quotients, and ties among subnormal results
                return {a, draw.WithExponent(static_cast<int>(draw.Below(kMaxBiased)) + 1,
                                             (draw.Below(16) | 1) << 60)};
            case 1:
                return {a, draw.Partner(a, false)};
            default:
                return {a, draw.Operand()};
        }
    };
    CompareOperation(2, " / ", draw_pair, [](auto a, auto b) { return a / b; }, 100);
}

TEST(PortableExtended, SumsMatchTheX87Unit) {
    const auto draw_pair = [](Draw& draw) -> std::pair<Portable, Portable> {
        const Portable a = draw.Operand();
        const int ea = a.sign_exponent() & 0x7fff;
        Portable b;
        switch (draw.Below(4)) {
            case 0:  // about half a unit of the last place of a: ties and their neighbours
                b = draw.WithExponent(ea - 63 - static_cast<int>(draw.Below(4)) + 1,
                                      draw.OneIn(2) ? Portable::kIntegerBit : draw.Significand());
                break;
            case 1:  // nearly equal magnitudes: cancellation, down to zero and subnormals
                b = draw.OneIn(2) ? -a
                                  : draw.WithExponent(ea - static_cast<int>(draw.Below(3)),
                                                      draw.Significand());
                break;
            default:
                b = draw.Operand();
                break;
        }
        if (draw.OneIn(2)) return {b, a};
        return {a, b};
    };
    CompareOperation(3, " + ", draw_pair, [](auto a, auto b) { return a + b; }, 1000);
}

// Rounding to a count with the range test, as the store does it on the x87 unit: rint, then
// the range of counts.
TEST(PortableExtended, RoundingToACountMatchesTheX87Unit) {
    Draw draw(4);
    Mismatches mismatches(Seed());
    std::int64_t ties = 0;
    std::int64_t outside = 0;
    for (std::int64_t i = 0; i < Pairs(); ++i) {
        Portable x;
        switch (draw.Below(4)) {
            case 0: {  // halves, quarters and their neighbours, up to and beyond 2^63
                const int e = kBias + static_cast<int>(draw.Below(66)) - 2;
                x = draw.WithExponent(e, draw.Significand());
                break;
            }
            case 1: {  // around both ends of the range
                const long double end = draw.OneIn(2) ? 0x1p63L : -0x1p63L;
                const long double offset = static_cast<long double>(draw.Below(2049)) - 1024 +
                                           (draw.OneIn(2) ? 0.5L : 0.0L);
                x = FromX87(end + offset);
                break;
            }
            case 2:
                x = draw.Operand();
                break;
            default:  // a count and a half
                x = FromX87(static_cast<long double>(static_cast<std::int64_t>(draw.Bits()) >>
                                                     draw.Below(64)) +
                            0.5L);
                break;
        }
        const long double v = ToX87(x);
        if (std::isfinite(v) && v - std::floor(v) == 0.5L) ++ties;
        const std::optional<Amount> x87 = TryStoreAsAmount(v);
        const std::optional<std::int64_t> portable = portable::RoundToInt64(x);
        outside += !x87.has_value();
        if (portable.has_value() != x87.has_value() || (x87 && *portable != x87->count())) {
            mismatches.Add("RoundToInt64(" + Show(x) + ") gave " +
                           (portable ? std::to_string(*portable) : "nothing") + ", the x87 unit " +
                           (x87 ? std::to_string(x87->count()) : "nothing"));
        }
    }
    EXPECT_GT(ties, Pairs() / 10);
    EXPECT_GT(outside, Pairs() / 10);
}

TEST(PortableExtended, IntegersConvertExactly) {
    Draw draw(5);
    Mismatches mismatches(Seed());
    for (std::int64_t i = 0; i < Pairs() / 10; ++i) {
        const std::uint64_t bits = draw.Bits() >> draw.Below(64);
        const auto count = static_cast<std::int64_t>(draw.OneIn(2) ? bits : 0 - bits);
        if (!SameBits(Portable(count), FromX87(static_cast<long double>(count)))) {
            mismatches.Add("Extended(" + std::to_string(count) + ") is " + Show(Portable(count)));
        }
        if (!SameBits(Portable(bits), FromX87(static_cast<long double>(bits)))) {
            mismatches.Add("Extended(" + std::to_string(bits) + "u) is " + Show(Portable(bits)));
        }
    }
}

// The three-step scaling of the text reading: a value multiplied or divided by up to three of
// the power-of-ten constants in turn, each step rounded.
TEST(PortableExtended, PowerOfTenScalingMatchesTheX87Unit) {
    Draw draw(6);
    Mismatches mismatches(Seed());
    for (std::int64_t i = 0; i < Pairs() / 10; ++i) {
        Portable portable =
            draw.OneIn(2) ? Portable(draw.Bits() >> draw.Below(64)) : draw.Operand();
        long double x87 = ToX87(portable);
        const bool up = draw.OneIn(2);
        const unsigned m = static_cast<unsigned>(draw.Below(5120));
        std::string trail = Show(portable);
        for (const unsigned n : {m % 32, 32 * ((m / 32) % 16), 512 * (m / 512)}) {
            const long double factor = PowerOfTen(n);
            portable = up ? portable * FromX87(factor) : portable / FromX87(factor);
            x87 = up ? x87 * factor : x87 / factor;
            trail += (up ? " * 10^" : " / 10^") + std::to_string(n);
        }
        if (!SameBits(portable, FromX87(x87))) {
            mismatches.Add(trail + " gave " + Show(portable) + ", the x87 unit " +
                           Show(FromX87(x87)));
        }
    }
}

}  // namespace
}  // namespace vomb
