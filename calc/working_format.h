// The working format of the money arithmetic: the x87 80-bit extended format, every operation
// rounded to nearest, ties to even (the processor's default, which vomb never changes).
//
// Faults are found by explicit tests at the points where they can arise, never by floating-point
// traps or status flags, so a failed calculation leaves nothing behind for the next one.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "calc/amount.h"

namespace vomb {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the money arithmetic needs the 80-bit extended format (64-bit significand)");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384,
              "the money arithmetic needs the 15-bit exponent of the 80-bit extended format");

// Puts the arithmetic settings the money rules rely on in force for the calling thread: x87
// precision control at the full 64-bit significand, rounding to nearest, ties to even. The
// program entry calls it once at start-up; nothing changes them afterwards.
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
