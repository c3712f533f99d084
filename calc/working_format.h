// The working format of the money arithmetic: the 80-bit extended format, every operation
// rounded to nearest, ties to even. On x86 processors the x87 unit computes it in long double;
// elsewhere (or built with VOMB_PORTABLE_ARITHMETIC=ON) portable::Extended computes the same
// results, bit for bit, in integer arithmetic.
//
// Faults are found by explicit tests at the points where they can arise, never by floating-point
// traps or status flags, so a failed calculation leaves nothing behind for the next one.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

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
using Extended = portable::Extended;
inline constexpr std::string_view kWorkingFormatName = "portable";
#else
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the x87 working format needs the 80-bit extended long double: build with "
              "VOMB_PORTABLE_ARITHMETIC=ON");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384,
              "the money arithmetic needs the 15-bit exponent of the 80-bit extended format");
inline constexpr std::string_view kWorkingFormatName = "x87";

inline bool IsInfinite(Extended x) {
    return std::isinf(x);
}
inline bool IsNan(Extended x) {
    return std::isnan(x);
}
#endif

// Puts the arithmetic settings the money rules rely on in force for the calling thread: x87
// precision control at the full 64-bit significand, rounding to nearest, ties to even (nothing
// to do for the portable format). Every entry point of a calculation in the working format calls
// it first: code loaded into the process (on Windows, printer and graphics drivers, input methods,
// accessibility hooks) is known to change the x87 control word in between.
void InstallArithmeticSettings() noexcept;

// Every count converts exactly.
inline Extended ToExtended(Amount a) {
    return static_cast<Extended>(a.count());
}

// Product in the working format; EOverflow beyond its range.
Extended Multiply(Extended a, Extended b);

// Quotient in the working format: EInvalidOp for 0/0, EZeroDivide for x/0, EOverflow beyond
// the range.
Extended Divide(Extended numerator, Extended denominator);

// Stores a working value as an Amount: rounded to the nearest count, ties to even; EInvalidOp
// when the rounded count lies outside the 64-bit range (or the value is not a number).
Amount StoreAsAmount(Extended value);

// The same store without an exception: no value where StoreAsAmount would throw.
std::optional<Amount> TryStoreAsAmount(Extended value) noexcept;

// 10^n, correctly rounded, for the scaling factors of text conversion: n < 32, n = 32·j for
// j < 16, or n = 512·q for q < 10. The largest, 10^4608, is the last that fits the format.
Extended PowerOfTen(unsigned n);

}  // namespace vomb
