// The working format of the money arithmetic: the 80-bit extended format, every operation
// rounded to nearest, ties to even. Two implementations give the same results, bit for bit:
// long double on the x87 unit, and portable::Extended in integer arithmetic. A build for an x86
// processor outside Windows carries both and computes on the x87 unit when a check at the first
// calculation finds that it really keeps 64-bit significands (an emulator may keep only 53), and
// in the portable format otherwise. Every other build (Windows, other processors, or
// VOMB_PORTABLE_ARITHMETIC=ON) carries only the portable format.
//
// Faults are found by explicit tests at the points where they can arise, never by floating-point
// traps or status flags, so a failed calculation leaves nothing behind for the next one.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "calc/amount.h"
#include "calc/portable_extended.h"

#if !defined(VOMB_PORTABLE_ARITHMETIC)
#error "VOMB_PORTABLE_ARITHMETIC comes from the calc library's build: link calc"
#endif

#if !VOMB_PORTABLE_ARITHMETIC
#include <cmath>
#endif

namespace vomb {

#if VOMB_PORTABLE_ARITHMETIC
inline constexpr bool kHasX87Format = false;
// The one format of the build.
using Extended = portable::Extended;
#else
inline constexpr bool kHasX87Format = true;
using X87Extended = long double;
static_assert(std::numeric_limits<X87Extended>::digits == 64,
              "the x87 working format needs the 80-bit extended long double: build with "
              "VOMB_PORTABLE_ARITHMETIC=ON");
static_assert(std::numeric_limits<X87Extended>::max_exponent == 16384,
              "the money arithmetic needs the 15-bit exponent of the 80-bit extended format");
// The format the build prefers, which its low-level tests exercise.
using Extended = X87Extended;

inline bool IsInfinite(X87Extended x) {
    return std::isinf(x);
}
inline bool IsNan(X87Extended x) {
    return std::isnan(x);
}
#endif

enum class WorkingFormat { kX87, kPortable };

// "x87" or "portable", as vomb-calc --version reports it.
std::string_view WorkingFormatName(WorkingFormat format) noexcept;

// Whether the x87 unit, with the settings below in force, gives the 64-bit results of the format
// on a few operations whose exact answers are known. False where the build has no x87 format.
bool X87KeepsFullPrecision() noexcept;

// The same check under the control word as it stands, without putting the settings in place.
bool X87ComputesFullPrecisionNow() noexcept;

// The format the calculations of this process run in: decided by X87KeepsFullPrecision at the
// first call, and the same from then on.
WorkingFormat ActiveWorkingFormat() noexcept;

// Decides the format again as if the check had given `x87_passed`: for the tests that prove both
// formats give the same results in one process. The portable format is the only choice in a
// build without the x87 one.
void DecideWorkingFormat(bool x87_passed) noexcept;

// Puts the arithmetic settings the money rules rely on in force for the calling thread: x87
// precision control at the full 64-bit significand, rounding to nearest, ties to even, every
// floating-point exception masked (nothing to do for the portable format). InWorkingFormat calls
// it before every calculation on the x87 unit: code loaded into the process (printer and
// graphics drivers, input methods, accessibility hooks) is known to change the x87 control word
// in between, and an unmasked exception would turn a reported error into a crash.
void InstallArithmeticSettings() noexcept;

// Runs `work.template operator()<E>()` with E the active format's type, and returns its result:
// the one place where a calculation picks its format. A calculation calls it once at its entry
// and then runs in E throughout.
template <class Work>
decltype(auto) InWorkingFormat(Work&& work) {
#if !VOMB_PORTABLE_ARITHMETIC
    if (ActiveWorkingFormat() == WorkingFormat::kX87) {
        InstallArithmeticSettings();
        return work.template operator()<X87Extended>();
    }
#endif
    return work.template operator()<portable::Extended>();
}


// A finite value of the working format as its parts: (−1)^negative × significand × 2^exponent,
// exactly. The one form in which a value is taken apart (for its exact decimal text) and built
// (the constants of the tables of powers of ten).
struct BinaryParts {
    std::uint64_t significand = 0;
    int exponent = 0;
    bool negative = false;
};

// The parts of a finite value. The significand's top bit is set for every normal value; the
// portable format gives a subnormal value with its own exponent, the x87 one normalised.
BinaryParts Decompose(portable::Extended x) noexcept;
#if !VOMB_PORTABLE_ARITHMETIC
BinaryParts Decompose(X87Extended x) noexcept;
#endif

// The value of `parts` in the format E, which must hold it exactly: the inverse of Decompose.
template <class E>
constexpr E MakeExtended(BinaryParts parts) {
    if constexpr (std::is_same_v<E, portable::Extended>) {
        using P = portable::Extended;
        const auto sign = static_cast<std::uint16_t>(parts.negative ? P::kSignBit : 0);
        std::uint64_t significand = parts.significand;
        if (significand == 0) return P::FromBits(sign, 0);
        int biased = parts.exponent + P::kBias + 63;
        for (; (significand >> 63) == 0 && biased > 1; --biased) significand <<= 1;
        if (biased < 1) {
            significand = 1 - biased < 64 ? significand >> (1 - biased) : 0;
            biased = 1;
        }
        // Below the normal range the format's biased exponent is 0.
        if ((significand >> 63) == 0) biased = 0;
        return P::FromBits(static_cast<std::uint16_t>(sign | biased), significand);
    } else {
        // 2^exponent as two powers in the normal range, each by squaring, so that every power of
        // two on the way is exact and only the value itself may be subnormal.
        const auto power_of_two = [](int exponent) {
            E scale = 1;
            E base = exponent < 0 ? 0.5L : 2.0L;
            for (auto n = static_cast<unsigned>(exponent < 0 ? -exponent : exponent); n != 0;
                 n >>= 1) {
                if ((n & 1) != 0) scale *= base;
                if (n > 1) base *= base;
            }
            return scale;
        };
        const int half = parts.exponent / 2;
        const E magnitude = static_cast<E>(parts.significand) * power_of_two(half) *
                            power_of_two(parts.exponent - half);
        return parts.negative ? -magnitude : magnitude;
    }
}

// Every count converts exactly.
template <class E = Extended>
inline E ToExtended(Amount a) {
    return static_cast<E>(a.count());
}

// Each of the following exists for both formats of the build (an overload per format).

// Product in the working format; EOverflow beyond its range.
portable::Extended Multiply(portable::Extended a, portable::Extended b);

// Quotient in the working format: EInvalidOp for 0/0, EZeroDivide for x/0, EOverflow beyond
// the range.
portable::Extended Divide(portable::Extended numerator, portable::Extended denominator);

// Stores a working value as an Amount: rounded to the nearest count, ties to even; EInvalidOp
// when the rounded count lies outside the 64-bit range (or the value is not a number).
Amount StoreAsAmount(portable::Extended value);

// The same store without an exception: no value where StoreAsAmount would throw.
std::optional<Amount> TryStoreAsAmount(portable::Extended value) noexcept;

#if !VOMB_PORTABLE_ARITHMETIC
X87Extended Multiply(X87Extended a, X87Extended b);
X87Extended Divide(X87Extended numerator, X87Extended denominator);
Amount StoreAsAmount(X87Extended value);
std::optional<Amount> TryStoreAsAmount(X87Extended value) noexcept;
#endif

// 10^n, correctly rounded, for the scaling factors of text conversion: n < 32, n = 32·j for
// j < 16, or n = 512·q for q < 10. The largest, 10^4608, is the last that fits the format.
template <class E = Extended>
E PowerOfTen(unsigned n);

}  // namespace vomb
