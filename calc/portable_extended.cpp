#include "calc/portable_extended.h"

#include <algorithm>
#include <utility>

namespace vomb::portable {

namespace {

__extension__ using UWide = unsigned __int128;

constexpr int kSignificandBits = 64;
constexpr std::uint16_t kInfiniteExponent = Extended::kExponentMask;
// The exponent of the last significand bit of subnormals and of the smallest normals: 2^-16445.
constexpr int kMinLastBitExponent = 1 - Extended::kBias - (kSignificandBits - 1);
// The x87 unit's quiet bit, and its answer to an invalid operation (the negative "indefinite").
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr Extended kIndefinite =
    Extended::FromBits(Extended::kSignBit | kInfiniteExponent, Extended::kIntegerBit | kQuietBit);

// A finite value as significand × 2^exponent, the significand as stored.
struct Unpacked {
    bool negative;
    std::uint64_t significand;
    int exponent;
};

constexpr bool IsNegative(Extended x) {
    return (x.sign_exponent() & Extended::kSignBit) != 0;
}

constexpr int BiasedExponent(Extended x) {
    return x.sign_exponent() & Extended::kExponentMask;
}

constexpr bool IsZero(Extended x) {
    return x.significand() == 0 && BiasedExponent(x) == 0;
}

constexpr Extended Zero(bool negative) {
    return Extended::FromBits(negative ? Extended::kSignBit : 0, 0);
}

constexpr Extended Infinity(bool negative) {
    return Extended::FromBits(
        static_cast<std::uint16_t>((negative ? Extended::kSignBit : 0) | kInfiniteExponent),
        Extended::kIntegerBit);
}

constexpr Unpacked Unpack(Extended x) {
    // Subnormals share the smallest normal exponent; only their integer bit is clear.
    const int biased = std::max(BiasedExponent(x), 1);
    return {IsNegative(x), x.significand(), biased - Extended::kBias - (kSignificandBits - 1)};
}

// The same value with the significand's top bit set (for a subnormal: a smaller exponent).
constexpr Unpacked Normalized(Unpacked u) {
    const int shift = std::countl_zero(u.significand);
    return {u.negative, u.significand << shift, u.exponent - shift};
}

constexpr int BitLength(UWide m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    if (high != 0) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(m));
}

// A NaN operand comes back quiet. Of two, the x87 unit prefers a quiet one to a signalling one,
// then the larger significand, then the positive sign.
Extended PropagateNan(Extended a, Extended b) {
    Extended pick = a;
    if (!IsNan(a)) {
        pick = b;
    } else if (IsNan(b)) {
        const bool quiet_a = (a.significand() & kQuietBit) != 0;
        const bool quiet_b = (b.significand() & kQuietBit) != 0;
        if (quiet_a != quiet_b) {
            pick = quiet_b ? b : a;
        } else if (b.significand() != a.significand()) {
            pick = b.significand() > a.significand() ? b : a;
        } else if (!IsNegative(b)) {
            pick = b;
        }
    }
    return Extended::FromBits(pick.sign_exponent(), pick.significand() | kQuietBit);
}

// (high × 2^64) / divisor for high < divisor, whose quotient fits 64 bits, and its remainder.
// On x86-64 one instruction does it; elsewhere the compiler's 128-bit division.
std::uint64_t DivideWide(std::uint64_t high, std::uint64_t divisor, std::uint64_t& remainder) {
#if defined(__x86_64__)
    std::uint64_t quotient;
    __asm__("divq %[divisor]"
            : "=a"(quotient), "=d"(remainder)
            : [divisor] "rm"(divisor), "a"(std::uint64_t{0}), "d"(high));
    return quotient;
#else
    const UWide numerator = UWide{high} << 64;
    const auto quotient = static_cast<std::uint64_t>(numerator / divisor);
    remainder = static_cast<std::uint64_t>(numerator - UWide{quotient} * divisor);
    return quotient;
#endif
}

// ±m × 2^exponent rounded to nearest, ties to even, onto the format's grid: 64 significant bits,
// or fewer below the smallest normal, and infinity beyond the largest finite value. An inexact m
// must carry a set bit at least two places below the last bit kept (callers "jam" their lost bits
// into bit 0), so that the bits dropped here are known to lie above, at, or below one half.
Extended Round(bool negative, UWide m, int exponent) {
    if (m == 0) return Zero(negative);
    const int length = BitLength(m);
    int last_bit = std::max(exponent + length - kSignificandBits, kMinLastBitExponent);
    const int shift = last_bit - exponent;
    std::uint64_t significand;
    if (shift <= 0) {
        significand = static_cast<std::uint64_t>(m << -shift);
    } else {
        UWide kept = 0;
        UWide rest = m;
        UWide half = 0;
        if (shift < 128) {
            kept = m >> shift;
            rest = m & ((UWide{1} << shift) - 1);
            half = UWide{1} << (shift - 1);
        } else if (shift == 128) {
            half = UWide{1} << 127;
        } else {
            rest = 0;  // less than half of the smallest subnormal: rounds to zero
            half = 1;
        }
        if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
        if (kept >> kSignificandBits != 0) {  // rounded up to 2^64
            kept >>= 1;
            ++last_bit;
        }
        significand = static_cast<std::uint64_t>(kept);
    }
    if (significand == 0) return Zero(negative);
    const std::uint16_t sign = negative ? Extended::kSignBit : 0;
    if ((significand & Extended::kIntegerBit) == 0) return Extended::FromBits(sign, significand);
    const int biased = last_bit + Extended::kBias + (kSignificandBits - 1);
    if (biased >= kInfiniteExponent) return Infinity(negative);
    return Extended::FromBits(static_cast<std::uint16_t>(sign | biased), significand);
}

}  // namespace

Extended operator+(Extended a, Extended b) noexcept {
    if (IsNan(a) || IsNan(b)) return PropagateNan(a, b);
    if (IsInfinite(a) || IsInfinite(b)) {
        if (IsInfinite(a) && IsInfinite(b) && IsNegative(a) != IsNegative(b)) return kIndefinite;
        return IsInfinite(a) ? a : b;
    }
    if (IsZero(b)) return IsZero(a) ? Zero(IsNegative(a) && IsNegative(b)) : a;
    if (IsZero(a)) return b;

    Unpacked big = Unpack(a);
    Unpacked small = Unpack(b);
    if (small.exponent > big.exponent ||
        (small.exponent == big.exponent && small.significand > big.significand)) {
        std::swap(big, small);
    }
    // 62 bits below the significands leave room for the carry of a sum and keep every bit of a
    // difference exact unless the smaller operand lies far below, where its lost bits are jammed.
    constexpr int kGuardBits = 62;
    const UWide high = UWide{big.significand} << kGuardBits;
    UWide low = UWide{small.significand} << kGuardBits;
    const int distance = big.exponent - small.exponent;
    if (distance >= 128) {
        low = 1;
    } else if (distance > 0) {
        const bool lost = (low & ((UWide{1} << distance) - 1)) != 0;
        low = (low >> distance) | static_cast<UWide>(lost);
    }
    const UWide m = big.negative == small.negative ? high + low : high - low;
    if (m == 0) return Zero(false);  // x + (-x) is +0 when rounding to nearest
    return Round(big.negative, m, big.exponent - kGuardBits);
}

Extended operator*(Extended a, Extended b) noexcept {
    if (IsNan(a) || IsNan(b)) return PropagateNan(a, b);
    const bool negative = IsNegative(a) != IsNegative(b);
    if (IsInfinite(a) || IsInfinite(b)) {
        if (IsZero(a) || IsZero(b)) return kIndefinite;
        return Infinity(negative);
    }
    if (IsZero(a) || IsZero(b)) return Zero(negative);
    const Unpacked ua = Unpack(a);
    const Unpacked ub = Unpack(b);
    return Round(negative, UWide{ua.significand} * ub.significand, ua.exponent + ub.exponent);
}

Extended operator/(Extended a, Extended b) noexcept {
    if (IsNan(a) || IsNan(b)) return PropagateNan(a, b);
    const bool negative = IsNegative(a) != IsNegative(b);
    if (IsInfinite(a)) return IsInfinite(b) ? kIndefinite : Infinity(negative);
    if (IsInfinite(b)) return Zero(negative);
    if (IsZero(b)) return IsZero(a) ? kIndefinite : Infinity(negative);
    if (IsZero(a)) return Zero(negative);

    const Unpacked ua = Normalized(Unpack(a));
    const Unpacked ub = Normalized(Unpack(b));
    // Both significands lie in [2^63, 2^64), so the quotient of the first shifted by 64 bits has
    // 64 or 65 bits. One more bit from the remainder, and whether anything remains after it,
    // round it exactly.
    const bool top = ua.significand >= ub.significand;
    std::uint64_t remainder = 0;
    const std::uint64_t low = DivideWide(top ? ua.significand - ub.significand : ua.significand,
                                         ub.significand, remainder);
    const UWide quotient = (UWide{top} << 64) | low;
    const bool next_bit = remainder >= ub.significand - remainder;
    const UWide rest = next_bit ? 2 * UWide{remainder} - ub.significand : 2 * UWide{remainder};
    const UWide m = (quotient << 2) | (UWide{next_bit} << 1) | static_cast<UWide>(rest != 0);
    return Round(negative, m, ua.exponent - ub.exponent - 64 - 2);
}

Extended FromSignificand(bool negative, std::uint64_t significand, int exponent) noexcept {
    return Round(negative, significand, exponent);
}

std::optional<std::int64_t> RoundToInt64(Extended x) noexcept {
    if (BiasedExponent(x) == kInfiniteExponent) return std::nullopt;
    const Unpacked u = Unpack(x);
    std::uint64_t whole;
    if (u.exponent >= 0) {
        // At least 2^63 in magnitude: only -2^63 itself is in range.
        if (u.negative && u.exponent == 0 && u.significand == Extended::kIntegerBit) {
            return INT64_MIN;
        }
        return std::nullopt;
    }
    const int shift = -u.exponent;
    if (shift > 64) {
        whole = 0;  // below one half
    } else {
        const std::uint64_t kept = shift == 64 ? 0 : u.significand >> shift;
        const std::uint64_t rest =
            shift == 64 ? u.significand : u.significand & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        whole = kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0);
    }
    if (!u.negative) {
        if (whole > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(whole);
    }
    if (whole > Extended::kIntegerBit) return std::nullopt;
    return static_cast<std::int64_t>(0 - whole);
}

}  // namespace vomb::portable
