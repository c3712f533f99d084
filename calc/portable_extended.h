// The 80-bit extended format in integer arithmetic, for processors without an x87 unit: a sign,
// a 15-bit biased exponent and a 64-bit significand with its explicit integer bit, encoded bit for
// bit as the x87 unit stores it (zeros, subnormals, normals, infinities, NaNs). Every operation
// rounds to nearest, ties to even, subnormal results included, and gives the x87 unit's result.
//
// Only what the money arithmetic needs is here: exact conversion from 64-bit integers, addition,
// multiplication, division, negation, and rounding to a whole count. Nothing traps and no status
// is kept: callers find overflow and invalid operations by looking at the result.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <optional>

namespace vomb::portable {

class Extended {
  public:
    static constexpr std::uint16_t kSignBit = 0x8000;
    static constexpr std::uint16_t kExponentMask = 0x7fff;
    static constexpr int kBias = 16383;
    static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

    constexpr Extended() = default;  // +0

    // Every 64-bit integer converts exactly, as into the x87 unit's format.
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool> &&
             sizeof(Integer) <= sizeof(std::uint64_t)) constexpr Extended(Integer value) noexcept {
        const bool negative = value < 0;
        const std::uint64_t magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        if (magnitude == 0) return;
        const int shift = std::countl_zero(magnitude);
        significand_ = magnitude << shift;
        sign_exponent_ =
            static_cast<std::uint16_t>((negative ? kSignBit : 0) | (kBias + 63 - shift));
    }

    // The value with the given x87 encoding: the sign and biased exponent word, the significand.
    static constexpr Extended FromBits(std::uint16_t sign_exponent, std::uint64_t significand) {
        Extended x;
        x.sign_exponent_ = sign_exponent;
        x.significand_ = significand;
        return x;
    }

    constexpr std::uint16_t sign_exponent() const { return sign_exponent_; }
    constexpr std::uint64_t significand() const { return significand_; }

    friend Extended operator+(Extended a, Extended b) noexcept;
    friend Extended operator*(Extended a, Extended b) noexcept;
    friend Extended operator/(Extended a, Extended b) noexcept;
    friend constexpr Extended operator-(Extended a) noexcept {
        a.sign_exponent_ ^= kSignBit;
        return a;
    }

    // As the processor compares: NaN equals nothing, and both zeros are equal.
    friend constexpr bool operator==(Extended a, Extended b) noexcept {
        if (IsNan(a) || IsNan(b)) return false;
        if (a.significand_ == 0 && b.significand_ == 0) return true;
        return a.sign_exponent_ == b.sign_exponent_ && a.significand_ == b.significand_;
    }

    friend constexpr bool IsInfinite(Extended x) noexcept {
        return (x.sign_exponent_ & kExponentMask) == kExponentMask && x.significand_ == kIntegerBit;
    }
    friend constexpr bool IsNan(Extended x) noexcept {
        return (x.sign_exponent_ & kExponentMask) == kExponentMask && x.significand_ != kIntegerBit;
    }

  private:
    std::uint64_t significand_ = 0;
    std::uint16_t sign_exponent_ = 0;
};

// ±significand × 2^exponent, rounded to nearest, ties to even, into the format.
Extended FromSignificand(bool negative, std::uint64_t significand, int exponent) noexcept;

// Rounds to the nearest whole number, ties to even; no value when that lies outside the 64-bit
// signed range, or for infinities and NaNs.
std::optional<std::int64_t> RoundToInt64(Extended x) noexcept;

}  // namespace vomb::portable
