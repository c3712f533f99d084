// Exact decimal texts of the account's figures, in units (roubles or percent) from values in
// counts (ten-thousandths), with the decimal comma.
//
// The contract:
// - A working value, given by its parts (BinaryParts, working_format.h) as a number of counts,
//   is written with every digit of its decimal expansion, which is finite for any binary
//   fraction: "0,125009999999999999997779553950749686919152736663818359375".
// - A ratio of two counts' products is written to its end, or cut after kRatioDecimals decimals
//   with "…" added when digits remain: 1/3 of a count is "0,0000333…" (30 decimals).
// - Both forms have no leading zeros but the one before the comma, no trailing zeros after it,
//   no comma for a whole number, and no sign for zero (a negative zero is "0").
// - A working value is halfway when it lies exactly between two whole counts; a ratio rounded
//   once to kopecks goes half away from zero.
// Nothing here rounds in binary: every digit comes from whole-number arithmetic.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "calc/amount.h"
#include "calc/working_format.h"

namespace vomb {

// Whole numbers wide enough for the product of two counts.
__extension__ using ExactInt = __int128;

// The exact quotient numerator / denominator, in counts; the denominator is not 0 and may be
// negative.
struct CountRatio {
    ExactInt numerator;
    ExactInt denominator;
};

inline constexpr std::size_t kRatioDecimals = 30;

// The working value with all its decimals.
std::string ExactText(const BinaryParts& value);

// The working value lies exactly halfway between two whole counts.
bool IsHalfwayCount(const BinaryParts& value);

// The ratio in units, to the end or cut after kRatioDecimals decimals with "…".
std::string RatioText(CountRatio ratio);

// The ratio rounded once to kopecks, half away from zero, as a count; none when that lies
// outside the range of counts.
std::optional<Amount> RoundOnceToKopecks(CountRatio ratio);

}  // namespace vomb
