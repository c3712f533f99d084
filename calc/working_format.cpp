#include "calc/working_format.h"

#include <array>
#include <cassert>
#include <cfenv>
#include <cmath>

#include <fpu_control.h>

#include "calc/errors.h"

namespace vomb {

namespace {

// The three tables of PowerOfTen. Oracle.EveryPowerOfTenAndEveryScale (tests/oracle_test.cpp)
// proves every entry correctly rounded against MPFR.

// 10^0 … 10^31: exact up to 10^27, correctly rounded above.
constexpr std::array<Extended, 32> kPow10Small{
    0x8000000000000000p-63L, 0xa000000000000000p-60L, 0xc800000000000000p-57L,
    0xfa00000000000000p-54L, 0x9c40000000000000p-50L, 0xc350000000000000p-47L,
    0xf424000000000000p-44L, 0x9896800000000000p-40L, 0xbebc200000000000p-37L,
    0xee6b280000000000p-34L, 0x9502f90000000000p-30L, 0xba43b74000000000p-27L,
    0xe8d4a51000000000p-24L, 0x9184e72a00000000p-20L, 0xb5e620f480000000p-17L,
    0xe35fa931a0000000p-14L, 0x8e1bc9bf04000000p-10L, 0xb1a2bc2ec5000000p-7L,
    0xde0b6b3a76400000p-4L,  0x8ac7230489e80000p+0L,  0xad78ebc5ac620000p+3L,
    0xd8d726b7177a8000p+6L,  0x878678326eac9000p+10L, 0xa968163f0a57b400p+13L,
    0xd3c21bcecceda100p+16L, 0x84595161401484a0p+20L, 0xa56fa5b99019a5c8p+23L,
    0xcecb8f27f4200f3ap+26L, 0x813f3978f8940984p+30L, 0xa18f07d736b90be5p+33L,
    0xc9f2c9cd04674edfp+36L, 0xfc6f7c4045812296p+39L,
};

// 10^(32·j), j = 0 … 15, correctly rounded.
constexpr std::array<Extended, 16> kPow10Mid{
    0x8000000000000000p-63L,   0x9dc5ada82b70b59ep+43L,   0xc2781f49ffcfa6d5p+149L,
    0xefb3ab16c59b14a3p+255L,  0x93ba47c980e98ce0p+362L,  0xb616a12b7fe617aap+468L,
    0xe070f78d3927556bp+574L,  0x8a5296ffe33cc930p+681L,  0xaa7eebfb9df9de8ep+787L,
    0xd226fc195c6a2f8cp+893L,  0x81842f29f2cce376p+1000L, 0x9fa42700db900ad2p+1106L,
    0xc4c5e310aef8aa17p+1212L, 0xf28a9c07e9b09c59p+1318L, 0x957a4ae1ebf7f3d4p+1425L,
    0xb83ed8dc0795a262p+1531L,
};

// 10^(512·q), q = 0 … 9, correctly rounded.
constexpr std::array<Extended, 10> kPow10Big{
    0x8000000000000000p-63L,    0xe319a0aea60e91c7p+1637L,  0xc976758681750c17p+3338L,
    0xb2b8353b3993a7e4p+5039L,  0x9e8b3b5dc53d5de5p+6740L,  0x8ca554c020a1f0a6p+8441L,
    0xf9895d25d88b5a8bp+10141L, 0xdd5dc8a2bf27f3f8p+11842L, 0xc46052028a20979bp+13543L,
    0xae3511626ed559f0p+15244L,
};

// The limits of the count range, both exact in the working format.
constexpr Extended kCountLow = -0x1p63L;
constexpr Extended kCountHighExclusive = 0x1p63L;

// The precision-control field of the x87 control word (bits 8 and 9), which holds one of the
// three precision values.
constexpr fpu_control_t kPrecisionControlField = _FPU_SINGLE | _FPU_DOUBLE | _FPU_EXTENDED;

}  // namespace

void InstallArithmeticSettings() noexcept {
    fpu_control_t control;
    _FPU_GETCW(control);
    control = static_cast<fpu_control_t>((control & ~kPrecisionControlField) | _FPU_EXTENDED);
    _FPU_SETCW(control);
    std::fesetround(FE_TONEAREST);
}

Extended Multiply(Extended a, Extended b) {
    const Extended p = a * b;
    if (std::isinf(p) && !std::isinf(a) && !std::isinf(b)) throw EOverflow();
    return p;
}

Extended Divide(Extended numerator, Extended denominator) {
    if (denominator == 0) {
        if (numerator == 0 || std::isnan(numerator)) throw EInvalidOp();
        throw EZeroDivide();
    }
    const Extended q = numerator / denominator;
    if (std::isinf(q) && !std::isinf(numerator)) throw EOverflow();
    return q;
}

std::optional<Amount> TryStoreAsAmount(Extended value) noexcept {
    // rint rounds in the current mode, which is always to nearest, ties to even. (nearbyint would
    // also keep the inexact flag clear, at many times the cost; no status flag is ever read here.)
    const Extended rounded = std::rint(value);
    // Written so that a NaN fails the test as well.
    if (!(rounded >= kCountLow && rounded < kCountHighExclusive)) return std::nullopt;
    return Amount(static_cast<std::int64_t>(rounded));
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
