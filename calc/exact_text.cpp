/*
 * Turns values held in counts into decimal text, and rounds ratios, by whole-number arithmetic
 * alone. ExactText splits a binary value into whole and fraction digits, RatioText gets its digits
 * by long division, and both finish in UnitText, which moves the comma four places. RatioText and
 * RoundOnceToKopecks first make the denominator positive, so that the numerator alone carries the
 * sign.
 */
#include "calc/exact_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace vomb {

namespace {

// A non-negative whole number of any size, in base 10^9 limbs, least significant first: enough
// for the decimal expansion of any value of the format.
class Decimal {
  public:
    explicit Decimal(std::uint64_t value) {
        // Runs once even for 0, so there is always a top limb for Digits to read.
        do {
            limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    void Multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        // The carry can reach the factor itself, which may exceed one limb, hence a loop.
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    std::string Digits() const {
        std::string digits = std::to_string(limbs_.back());
        for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
            const std::string part = std::to_string(*limb);
            // Lower limbs keep their leading zeros: limbs 5 and 1 give "1000000005", not "15".
            digits.append(9 - part.size(), '0').append(part);
        }
        return digits;
    }

  private:
    static constexpr std::uint64_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

// Joins whole and fraction digits of a count into the text of the value in units (÷10^4), with
// the decimal comma, no leading zeros, no trailing fraction zeros and no sign for zero.
std::string UnitText(bool negative, std::string whole, std::string fraction) {
    // Five digits leave one before the comma once four move behind it: count 50 becomes "00050",
    // then "0" and "0050", and ends as "0,005".
    if (whole.size() < 5) whole.insert(0, 5 - whole.size(), '0');
    fraction.insert(0, whole.substr(whole.size() - 4));
    whole.erase(whole.size() - 4);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // An all-zero whole part finds nothing, and the minimum then keeps its last zero.
    const std::size_t first = std::min(whole.find_first_not_of('0'), whole.size() - 1);
    whole.erase(0, first);
    std::string text = negative && !(whole == "0" && fraction.empty()) ? "-" : "";
    text += whole;
    if (!fraction.empty()) text.append(",").append(fraction);
    return text;
}

// The magnitude must not be negative, or the remainders would give characters below '0'.
std::string WideDigits(ExactInt magnitude) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    return digits;
}

CountRatio WithPositiveDenominator(CountRatio r) {
    if (r.denominator < 0) return {-r.numerator, -r.denominator};
    return r;
}

}  // namespace

std::string ExactText(const BinaryParts& value) {
    if (value.exponent >= 0) {
        Decimal whole(value.significand);
        for (int i = 0; i < value.exponent; ++i) whole.Multiply(2);
        return UnitText(value.negative, whole.Digits(), "");
    }
    // significand × 2^-k: the whole part, and the fraction bits F as F × 5^k / 10^k.
    const auto k = static_cast<unsigned>(-value.exponent);
    // Shifting a 64-bit value by 64 or more is undefined; with such k every significand bit is
    // fraction.
    const std::uint64_t whole = k >= 64 ? 0 : value.significand >> k;
    const std::uint64_t fraction_bits =
        k >= 64 ? value.significand : value.significand & ((std::uint64_t{1} << k) - 1);
    Decimal fraction(fraction_bits);
    for (unsigned i = 0; i < k; ++i) fraction.Multiply(5);
    std::string fraction_digits = fraction_bits == 0 ? "" : fraction.Digits();
    // F < 2^k, so F × 5^k has at most k digits and the padding cannot wrap: 1/16 gives 625, padded
    // to "0625".
    if (!fraction_digits.empty()) fraction_digits.insert(0, k - fraction_digits.size(), '0');
    return UnitText(value.negative, std::to_string(whole), std::move(fraction_digits));
}

bool IsHalfwayCount(const BinaryParts& value) {
    // Below 2^-64 even the largest significand stays under one half.
    if (value.exponent >= 0 || value.exponent < -64) return false;
    const auto k = static_cast<unsigned>(-value.exponent);
    const std::uint64_t half = std::uint64_t{1} << (k - 1);
    const std::uint64_t fraction_bits =
        k == 64 ? value.significand : value.significand & ((std::uint64_t{1} << k) - 1);
    return fraction_bits == half;
}

std::string RatioText(CountRatio ratio) {
    const CountRatio r = WithPositiveDenominator(ratio);
    const bool negative = r.numerator < 0;
    const ExactInt magnitude = negative ? -r.numerator : r.numerator;
    const ExactInt den = r.denominator;
    std::string whole = WideDigits(magnitude / den);
    ExactInt rest = magnitude % den;
    std::string fraction;
    // Four digits fewer: the shift from counts to units adds the count's last four.
    while (rest != 0 && fraction.size() + 4 < kRatioDecimals) {
        // The remainder is below the denominator, so ten times it yields exactly one digit.
        rest *= 10;
        fraction += static_cast<char>('0' + static_cast<int>(rest / den));
        rest %= den;
    }
    std::string text = UnitText(negative, std::move(whole), std::move(fraction));
    if (rest != 0) text += "…";
    return text;
}

std::optional<Amount> RoundOnceToKopecks(CountRatio ratio) {
    const CountRatio r = WithPositiveDenominator(ratio);
    const ExactInt kopeck = r.denominator * 100;
    ExactInt kopecks = r.numerator / kopeck;
    const ExactInt rest = r.numerator % kopeck;
    // Division truncates toward zero, so a tie moves outward: -150 counts give -1 rest -50, then
    // -2 kopecks. The numerator supplies the sign because the quotient may be 0.
    if (2 * (rest < 0 ? -rest : rest) >= kopeck) kopecks += r.numerator < 0 ? -1 : 1;
    const ExactInt count = kopecks * 100;
    // Checked in 128 bits, before the cast could lose high bits.
    if (count < Amount::Min().count() || count > Amount::Max().count()) return std::nullopt;
    return Amount(static_cast<std::int64_t>(count));
}

}  // namespace vomb
