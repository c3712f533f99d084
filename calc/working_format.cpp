#include "calc/working_format.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

#if !VOMB_PORTABLE_ARITHMETIC
#include <cmath>

#include "calc/x87_control.h"
#endif

#include "calc/errors.h"

namespace vomb {

namespace {

template <class E, std::size_t N>
constexpr std::array<E, N> MakeTable(const std::array<BinaryParts, N>& constants) {
    std::array<E, N> table{};
    for (std::size_t i = 0; i < N; ++i) table[i] = MakeExtended<E>(constants[i]);
    return table;
}

// The three tables of PowerOfTen. Oracle.EveryPowerOfTenAndEveryScale (tests/unit/oracle_test.cpp)
// proves every entry correctly rounded against MPFR.

// 10^0 … 10^31: exact up to 10^27, correctly rounded above.
constexpr std::array<BinaryParts, 32> kPow10Small{{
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
}};

// 10^(32·j), j = 0 … 15, correctly rounded.
constexpr std::array<BinaryParts, 16> kPow10Mid{{
    {0x8000000000000000, -63},  {0x9dc5ada82b70b59e, 43},   {0xc2781f49ffcfa6d5, 149},
    {0xefb3ab16c59b14a3, 255},  {0x93ba47c980e98ce0, 362},  {0xb616a12b7fe617aa, 468},
    {0xe070f78d3927556b, 574},  {0x8a5296ffe33cc930, 681},  {0xaa7eebfb9df9de8e, 787},
    {0xd226fc195c6a2f8c, 893},  {0x81842f29f2cce376, 1000}, {0x9fa42700db900ad2, 1106},
    {0xc4c5e310aef8aa17, 1212}, {0xf28a9c07e9b09c59, 1318}, {0x957a4ae1ebf7f3d4, 1425},
    {0xb83ed8dc0795a262, 1531},
}};

// 10^(512·q), q = 0 … 9, correctly rounded.
constexpr std::array<BinaryParts, 10> kPow10Big{{
    {0x8000000000000000, -63},   {0xe319a0aea60e91c7, 1637},  {0xc976758681750c17, 3338},
    {0xb2b8353b3993a7e4, 5039},  {0x9e8b3b5dc53d5de5, 6740},  {0x8ca554c020a1f0a6, 8441},
    {0xf9895d25d88b5a8b, 10141}, {0xdd5dc8a2bf27f3f8, 11842}, {0xc46052028a20979b, 13543},
    {0xae3511626ed559f0, 15244},
}};

// The three tables in a format's own values.
template <class E>
struct PowersOfTen {
    static constexpr auto kSmall = MakeTable<E>(kPow10Small);
    static constexpr auto kMid = MakeTable<E>(kPow10Mid);
    static constexpr auto kBig = MakeTable<E>(kPow10Big);
};

template <class E>
E MultiplyIn(E a, E b) {
    const E p = a * b;
    if (IsInfinite(p) && !IsInfinite(a) && !IsInfinite(b)) throw EOverflow();
    return p;
}

template <class E>
E DivideIn(E numerator, E denominator) {
    if (denominator == 0) {
        if (numerator == 0 || IsNan(numerator)) throw EInvalidOp();
        throw EZeroDivide();
    }
    const E q = numerator / denominator;
    if (IsInfinite(q) && !IsInfinite(numerator)) throw EOverflow();
    return q;
}

WorkingFormat& DecidedFormat() noexcept {
    static WorkingFormat format =
        X87KeepsFullPrecision() ? WorkingFormat::kX87 : WorkingFormat::kPortable;
    return format;
}

}  // namespace

std::string_view WorkingFormatName(WorkingFormat format) noexcept {
    return format == WorkingFormat::kX87 ? "x87" : "portable";
}

WorkingFormat ActiveWorkingFormat() noexcept {
    return DecidedFormat();
}

void DecideWorkingFormat(bool x87_passed) noexcept {
    DecidedFormat() =
        kHasX87Format && x87_passed ? WorkingFormat::kX87 : WorkingFormat::kPortable;
}

BinaryParts Decompose(portable::Extended x) noexcept {
    using P = portable::Extended;
    const int biased = x.sign_exponent() & P::kExponentMask;
    // A subnormal value's biased exponent 0 stands for the same power as 1.
    return {x.significand(), std::max(biased, 1) - P::kBias - 63,
            (x.sign_exponent() & P::kSignBit) != 0};
}

portable::Extended Multiply(portable::Extended a, portable::Extended b) {
    return MultiplyIn(a, b);
}

portable::Extended Divide(portable::Extended numerator, portable::Extended denominator) {
    return DivideIn(numerator, denominator);
}

std::optional<Amount> TryStoreAsAmount(portable::Extended value) noexcept {
    const std::optional<std::int64_t> count = portable::RoundToInt64(value);
    if (!count) return std::nullopt;
    return Amount(*count);
}

Amount StoreAsAmount(portable::Extended value) {
    if (const std::optional<Amount> a = TryStoreAsAmount(value)) return *a;
    throw EInvalidOp();
}

#if VOMB_PORTABLE_ARITHMETIC
bool X87KeepsFullPrecision() noexcept {
    return false;
}

bool X87ComputesFullPrecisionNow() noexcept {
    return false;
}

void InstallArithmeticSettings() noexcept {}
#else
bool X87KeepsFullPrecision() noexcept {
    InstallArithmeticSettings();
    return X87ComputesFullPrecisionNow();
}

bool X87ComputesFullPrecisionNow() noexcept {
    // Operands the compiler cannot fold, so that the unit itself computes each result. With 64-bit
    // significands each keeps low bits that a 53-bit emulation loses or rounds differently.
    volatile X87Extended one = 1;
    volatile X87Extended three = 3;
    volatile X87Extended all_ones = 0xffffffffffffffffULL;  // 2^64 - 1
    const X87Extended sum = one + 0x1p-63L;
    const X87Extended product = all_ones * all_ones;  // 2^128 - 2^65 + 1
    const X87Extended quotient = one / three;
    return sum == 0x1.0000000000000002p0L && product == 0xfffffffffffffffep64L &&
           quotient == 0xaaaaaaaaaaaaaaabp-65L;
}

void InstallArithmeticSettings() noexcept {
    // Precision 64 bits, rounding to nearest, all six exceptions masked.
    constexpr std::uint16_t kRoundingField = 0x0c00;
    constexpr std::uint16_t kExceptionMasks = 0x003f;
    const std::uint16_t word = x87::ControlWord();
    const auto wanted = static_cast<std::uint16_t>(
        (word & ~(x87::kPrecisionField | kRoundingField)) | x87::kPrecision64 | kExceptionMasks);
    if (wanted != word) {
        x87::ClearExceptions();
        x87::SetControlWord(wanted);
    }
}

BinaryParts Decompose(X87Extended x) noexcept {
    int exponent = 0;
    const X87Extended fraction = std::frexp(std::fabs(x), &exponent);
    // frexp gives a fraction in [0.5, 1): its 64 bits are the significand, exactly.
    return {static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64, std::signbit(x)};
}

X87Extended Multiply(X87Extended a, X87Extended b) {
    return MultiplyIn(a, b);
}

X87Extended Divide(X87Extended numerator, X87Extended denominator) {
    return DivideIn(numerator, denominator);
}

std::optional<Amount> TryStoreAsAmount(X87Extended value) noexcept {
    // The limits of the count range, both exact in the working format.
    constexpr X87Extended kCountLow = -0x1p63L;
    constexpr X87Extended kCountHighExclusive = 0x1p63L;
    // rint rounds in the current mode, which is always to nearest, ties to even. (nearbyint would
    // also keep the inexact flag clear, at many times the cost; no status flag is ever read here.)
    const X87Extended rounded = std::rint(value);
    // Written so that a NaN fails the test as well.
    if (!(rounded >= kCountLow && rounded < kCountHighExclusive)) return std::nullopt;
    return Amount(static_cast<std::int64_t>(rounded));
}

Amount StoreAsAmount(X87Extended value) {
    if (const std::optional<Amount> a = TryStoreAsAmount(value)) return *a;
    throw EInvalidOp();
}

#endif

template <class E>
E PowerOfTen(unsigned n) {
    using Table = PowersOfTen<E>;
    if (n < Table::kSmall.size()) return Table::kSmall[n];
    if (n % 512 == 0 && n / 512 < Table::kBig.size()) return Table::kBig[n / 512];
    assert(n % 32 == 0 && n / 32 < Table::kMid.size());
    return Table::kMid[n / 32];
}

template portable::Extended PowerOfTen<portable::Extended>(unsigned n);
#if !VOMB_PORTABLE_ARITHMETIC
template X87Extended PowerOfTen<X87Extended>(unsigned n);
#endif

}  // namespace vomb
