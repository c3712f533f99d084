// Amounts: every money value (roubles) and every rate (percent) of vomb, held as a whole count
// of ten-thousandths, with the text forms the window and the data file use, and the two
// rounding operations the tax calculation is built from.
//
// All arithmetic on amounts that can round is done in the 80-bit extended format
// (see working_format.h), every operation rounded to nearest, ties to even.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vomb {

// A signed 64-bit count of ten-thousandths: 12345 is 1,2345; one kopeck is 100; 24 % is 240000.
class Amount {
  public:
    static constexpr std::int64_t kCountsPerUnit = 10000;

    constexpr Amount() = default;
    constexpr explicit Amount(std::int64_t count) : count_(count) {}

    constexpr std::int64_t count() const { return count_; }

    static constexpr Amount Min() { return Amount(std::numeric_limits<std::int64_t>::min()); }
    static constexpr Amount Max() { return Amount(std::numeric_limits<std::int64_t>::max()); }

    friend constexpr auto operator<=>(Amount, Amount) = default;

  private:
    std::int64_t count_ = 0;
};

// Reads an amount. Accepted, in order: spaces (code 32 only), one optional sign, integer digits,
// an optional decimal comma with fraction digits (at least one digit or the comma must be there),
// an optional exponent (E or e, optional sign, digits read while the exponent is below 500), and
// trailing spaces. The value is accumulated digit by digit in the extended format, scaled by the
// power of ten, and rounded to the nearest count, ties to even.
// Throws EConvertError when the text does not have that form, when the working format overflows,
// or when the count lies outside the 64-bit range.
Amount TextToAmount(std::string_view text);

// The same reading without an exception: no value where TextToAmount would throw.
std::optional<Amount> TryTextToAmount(std::string_view text) noexcept;

// The shortest text that reads back exactly: "-" for negatives, no leading zeros, the comma and
// one to four fraction digits only when the fraction is non-zero. 0 -> "0", 1234,5 -> "1234,5".
std::string AmountToText(Amount amount);

// AmountToText with at least two fraction digits, as the result fields show it; never shortens.
// 0 -> "0,00", 12,345 -> "12,345".
std::string AmountToDisplayText(Amount amount);

// All four decimals, as the first rounding of a result leaves the count: 0 -> "0,0000",
// 12,345 -> "12,3450".
std::string AmountToCountText(Amount amount);

// Longest text any of the forms can produce: the smallest amount, "-922337203685477,5808".
inline constexpr std::size_t kMaxAmountTextLength = 21;

// The fraction digits WriteAmountText writes at the least.
enum class MinDecimals {
    kNone,  // AmountToText: only those a non-zero fraction needs
    kTwo,   // AmountToDisplayText: two, and more only where the fraction needs them
};

// Writes the text of `amount` to the start of `buffer`, which must hold kMaxAmountTextLength
// characters; returns one past the last character written. The allocation-free core of
// AmountToText, AmountToDisplayText and AmountToCountText.
char* WriteAmountText(Amount amount, MinDecimals min_decimals, std::span<char> buffer) noexcept;

// Rounds to the nearest hundredth (a count that is a multiple of 100), ties to the even
// hundredth, symmetric about zero. Never fails: both range ends round to inside the range.
Amount RoundToHundredths(Amount amount) noexcept;

// rate × amount / 100 as an Amount: the product of the two counts, divided by 100, divided by
// 10000, each in the extended format, then stored as a count. Throws EInvalidOp when the result
// lies outside the range.
Amount PercentOf(Amount rate, Amount amount);

// TextToAmount, TryTextToAmount and PercentOf in a given working format E: portable::Extended,
// or long double on the x87 unit (working_format.h). The functions above run them in the
// active format; a calculation that picked its format once calls these.
template <class E>
std::optional<Amount> TryTextToAmountIn(std::string_view text) noexcept;
template <class E>
Amount TextToAmountIn(std::string_view text);
template <class E>
Amount PercentOfIn(Amount rate, Amount amount);
// The working value that PercentOfIn stores: the product, ÷100, ÷10000, in the format E.
template <class E>
E PercentWorking(Amount rate, Amount amount);

}  // namespace vomb
