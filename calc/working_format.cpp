#include "calc/working_format.h"

#include <array>
#include <cassert>
#include <cstddef>

#if !VOMB_PORTABLE_ARITHMETIC
#include <cfenv>
#include <cmath>

#include "calc/x87_control.h"
#endif

#include "calc/errors.h"

namespace vomb {

namespace {

// A constant of the tables below: significand × 2^exponent, exact in the working format.
struct Constant {
    std::uint64_t significand;
    int exponent;
};

constexpr Extended MakeExtended(Constant c) {
#if VOMB_PORTABLE_ARITHMETIC
    return portable::Extended::FromBits(
        static_cast<std::uint16_t>(c.exponent + portable::Extended::kBias + 63), c.significand);
#else
    // 2^exponent by squaring; every power of two on the way is exact.
    Extended scale = 1;
    Extended base = c.exponent < 0 ? 0.5L : 2.0L;
    for (auto n = static_cast<unsigned>(c.exponent < 0 ? -c.exponent : c.exponent); n != 0;
         n >>= 1) {
        if ((n & 1) != 0) scale *= base;
        if (n > 1) base *= base;
    }
    return static_cast<Extended>(c.significand) * scale;
#endif
}

template <std::size_t N>
constexpr std::array<Extended, N> MakeTable(const std::array<Constant, N>& constants) {
    std::array<Extended, N> table{};
    for (std::size_t i = 0; i < N; ++i) table[i] = MakeExtended(constants[i]);
    return table;
}

// The three tables of PowerOfTen. Oracle.EveryPowerOfTenAndEveryScale (tests/oracle_test.cpp)
// proves every entry correctly rounded against MPFR.

// 10^0 … 10^31: exact up to 10^27, correctly rounded above.
constexpr auto kPow10Small = MakeTable<32>({{
    {0x8000000000000000, -63}, {0xa000000000000000, -60}, {0xc800000000000000, -57},
    {0xfa00000000000000, -54}, {0x9c40000000000000, -50}, {0xc350000000000000, -47},
    {0xf424000000000000, -44}, {0x9896800000000000, -40}, {0xbebc200000000000, -37},
    {0xee6b280000000000, -34}, {0x9502f90000000000, -30}, {0xba43b74000000000, -27},
    {0xe8d4a51000000000, -24}, {0x9184e72a00000000, -20}, {0xb5e620f480000000, -17},
    {0xe35fa931a0000000, -14}, {0x8e1bc9bf04000000, -10}, {0xb1a2bc2ec5000000, -7},
    {0xde0b6b3a76400000, -4},  {0x8ac7230489e80000, 0},   {0xad78ebc5ac620000, 3},
    {0xd8d726b7177a8000, 6},   {0x878678326eac9000, 10},  {0xa968163f0a57b400, 13},
    {0xd3c21bcecceda100, 16},  {0x84595161401484a0, 20},  {0xa56fa5b99019a5c8, 23},
    {0xcecb8f27f4200f3a, 26},  {0x813f3978f8940984, 30},  {0xa18f07d736b90be5, 33},
    {0xc9f2c9cd04674edf, 36},  {0xfc6f7c4045812296, 39},
}});

// 10^(32·j), j = 0 … 15, correctly rounded.
constexpr auto kPow10Mid = MakeTable<16>({{
    {0x8000000000000000, -63},  {0x9dc5ada82b70b59e, 43},   {0xc2781f49ffcfa6d5, 149},
    {0xefb3ab16c59b14a3, 255},  {0x93ba47c980e98ce0, 362},  {0xb616a12b7fe617aa, 468},
    {0xe070f78d3927556b, 574},  {0x8a5296ffe33cc930, 681},  {0xaa7eebfb9df9de8e, 787},
    {0xd226fc195c6a2f8c, 893},  {0x81842f29f2cce376, 1000}, {0x9fa42700db900ad2, 1106},
    {0xc4c5e310aef8aa17, 1212}, {0xf28a9c07e9b09c59, 1318}, {0x957a4ae1ebf7f3d4, 1425},
    {0xb83ed8dc0795a262, 1531},
}});

// 10^(512·q), q = 0 … 9, correctly rounded.
constexpr auto kPow10Big = MakeTable<10>({{
    {0x8000000000000000, -63},   {0xe319a0aea60e91c7, 1637},  {0xc976758681750c17, 3338},
    {0xb2b8353b3993a7e4, 5039},  {0x9e8b3b5dc53d5de5, 6740},  {0x8ca554c020a1f0a6, 8441},
    {0xf9895d25d88b5a8b, 10141}, {0xdd5dc8a2bf27f3f8, 11842}, {0xc46052028a20979b, 13543},
    {0xae3511626ed559f0, 15244},
}});

#if !VOMB_PORTABLE_ARITHMETIC
// The limits of the count range, both exact in the working format.
constexpr Extended kCountLow = -0x1p63L;
constexpr Extended kCountHighExclusive = 0x1p63L;
#endif

}  // namespace

void InstallArithmeticSettings() noexcept {
#if !VOMB_PORTABLE_ARITHMETIC
    x87::SetPrecision(x87::kPrecision64);
    std::fesetround(FE_TONEAREST);
#endif
}

Extended Multiply(Extended a, Extended b) {
    const Extended p = a * b;
    if (IsInfinite(p) && !IsInfinite(a) && !IsInfinite(b)) throw EOverflow();
    return p;
}

Extended Divide(Extended numerator, Extended denominator) {
    if (denominator == 0) {
        if (numerator == 0 || IsNan(numerator)) throw EInvalidOp();
        throw EZeroDivide();
    }
    const Extended q = numerator / denominator;
    if (IsInfinite(q) && !IsInfinite(numerator)) throw EOverflow();
    return q;
}

std::optional<Amount> TryStoreAsAmount(Extended value) noexcept {
#if VOMB_PORTABLE_ARITHMETIC
    const std::optional<std::int64_t> count = portable::RoundToInt64(value);
    if (!count) return std::nullopt;
    return Amount(*count);
#else
    // rint rounds in the current mode, which is always to nearest, ties to even. (nearbyint would
    // also keep the inexact flag clear, at many times the cost; no status flag is ever read here.)
    const Extended rounded = std::rint(value);
    // Written so that a NaN fails the test as well.
    if (!(rounded >= kCountLow && rounded < kCountHighExclusive)) return std::nullopt;
    return Amount(static_cast<std::int64_t>(rounded));
#endif
}

Amount StoreAsAmount(Extended value) {
    if (const std::optional<Amount> a = TryStoreAsAmount(value)) return *a;
    throw EInvalidOp();
}

Extended PowerOfTen(unsigned n) {
    if (n < kPow10Small.size()) return kPow10Small[n];
    if (n % 512 == 0 && n / 512 < kPow10Big.size()) return kPow10Big[n / 512];
    assert(n % 32 == 0 && n / 32 < kPow10Mid.size());
    return kPow10Mid[n / 32];
}

}  // namespace vomb
