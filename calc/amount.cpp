#include "calc/amount.h"

#include <array>
#include <cassert>

#include "calc/errors.h"
#include "calc/working_format.h"

namespace vomb {

namespace {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// 10^0 … 10^18, all that a 64-bit count can be scaled by; exact, computed in integers.
constexpr auto kWholePowersOfTen = [] {
    std::array<std::uint64_t, 19> powers{};
    std::uint64_t p = 1;
    for (std::uint64_t& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

// The exponent's digits are read only while its value is below this bound.
constexpr int kExponentReadLimit = 500;

// Multiplies (scale_up) or divides `value` by 10^m in at most three steps: by 10^(m mod 32), by
// 10^(32·((m div 32) mod 16)), then by 10^(512·(m div 512)). False when the result overflows.
template <class E>
bool ScaleByPowerOfTen(E& value, std::uint64_t m, bool scale_up) {
    const std::uint64_t steps[] = {m % 32, 32 * ((m / 32) % 16), 512 * (m / 512)};
    for (const std::uint64_t n : steps) {
        if (n == 0) continue;
        if (n / 512 >= 10) {
            // 10^5120 and beyond lie outside the format. Dividing any finite value by such a
            // power leaves far less than one count; multiplying a non-zero value overflows.
            if (scale_up && value != 0) return false;
            value = 0;
            continue;
        }
        const E factor = PowerOfTen<E>(static_cast<unsigned>(n));
        value = scale_up ? value * factor : value / factor;
        if (IsInfinite(value)) return false;
    }
    return true;
}

}  // namespace

template <class E>
std::optional<Amount> TryTextToAmountIn(std::string_view text) noexcept {
    const std::size_t end = text.size();
    std::size_t i = 0;
    const auto skip_spaces = [&] {
        while (i < end && text[i] == ' ') ++i;
    };

    skip_spaces();
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // N accumulates every digit before and after the comma, N = N × 10 + digit, each step rounded
    // in the working format. While N stays below 2^64 every step is exact, so the same steps run
    // on a 64-bit integer until the next one would leave it.
    std::uint64_t whole_n = 0;
    E n = 0;
    bool n_is_whole = true;
    bool read_number = false;
    std::int64_t fraction_digits = 0;
    const auto accumulate = [&](char digit) {
        const auto d = static_cast<unsigned>(digit - '0');
        if (n_is_whole) {
            constexpr std::uint64_t kLimit = (std::numeric_limits<std::uint64_t>::max() - 9) / 10;
            if (whole_n <= kLimit) {
                whole_n = whole_n * 10 + d;
                return;
            }
            n = static_cast<E>(whole_n);
            n_is_whole = false;
        }
        n = n * 10;
        n = n + d;
    };
    while (i < end && IsDigit(text[i])) {
        accumulate(text[i++]);
        read_number = true;
    }
    if (i < end && text[i] == ',') {
        ++i;
        read_number = true;
        while (i < end && IsDigit(text[i])) {
            accumulate(text[i++]);
            ++fraction_digits;
        }
    }
    if (!read_number) return std::nullopt;

    std::int64_t exponent = 0;
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponent_negative = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            exponent_negative = text[i] == '-';
            ++i;
        }
        while (i < end && IsDigit(text[i]) && exponent < kExponentReadLimit) {
            exponent = exponent * 10 + (text[i++] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }

    skip_spaces();
    if (i != end) return std::nullopt;

    const std::int64_t k = 4 + exponent - fraction_digits;
    // The usual texts (up to four decimals, small enough) scale exactly: N × 10^k below 2^63 is
    // what the working format gives too, and storing it changes nothing.
    if (n_is_whole && k >= 0 && k <= 18) {
        const std::uint64_t factor = kWholePowersOfTen[static_cast<std::size_t>(k)];
        if (whole_n <= static_cast<std::uint64_t>(Amount::Max().count()) / factor) {
            const auto count = static_cast<std::int64_t>(whole_n * factor);
            return Amount(negative ? -count : count);
        }
    }

    E value = n_is_whole ? static_cast<E>(whole_n) : n;
    // More digits than the format can hold before scaling: 10^4933 is infinite.
    if (IsInfinite(value)) return std::nullopt;
    const std::uint64_t magnitude =
        k < 0 ? static_cast<std::uint64_t>(-k) : static_cast<std::uint64_t>(k);
    if (!ScaleByPowerOfTen(value, magnitude, k > 0)) return std::nullopt;
    if (negative) value = -value;

    return TryStoreAsAmount(value);
}

template <class E>
Amount TextToAmountIn(std::string_view text) {
    if (const std::optional<Amount> a = TryTextToAmountIn<E>(text)) return *a;
    throw EConvertError(text);
}

std::optional<Amount> TryTextToAmount(std::string_view text) noexcept {
    return InWorkingFormat([&]<class E>() noexcept { return TryTextToAmountIn<E>(text); });
}

Amount TextToAmount(std::string_view text) {
    return InWorkingFormat([&]<class E>() { return TextToAmountIn<E>(text); });
}

char* WriteAmountText(Amount amount, MinDecimals min_decimals, std::span<char> buffer) noexcept {
    assert(buffer.size() >= kMaxAmountTextLength);
    char* out = buffer.data();
    const std::int64_t count = amount.count();
    // Through the unsigned magnitude, so that the smallest count is safe to negate.
    const std::uint64_t magnitude =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    if (count < 0) *out++ = '-';

    std::uint64_t whole = magnitude / static_cast<std::uint64_t>(Amount::kCountsPerUnit);
    std::uint64_t fraction = magnitude % static_cast<std::uint64_t>(Amount::kCountsPerUnit);

    char digits[20];  // 2^64 has 20 decimal digits
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (length > 0) *out++ = digits[--length];

    const int least = min_decimals == MinDecimals::kTwo ? 2 : 0;
    int decimals = 4;
    while (decimals > least && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    if (decimals > 0) {
        *out++ = ',';
        for (int d = decimals - 1; d >= 0; --d) {
            out[d] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        out += decimals;
    }
    return out;
}

std::string AmountToText(Amount amount) {
    char buffer[kMaxAmountTextLength];
    return std::string(buffer, WriteAmountText(amount, MinDecimals::kNone, buffer));
}

std::string AmountToDisplayText(Amount amount) {
    char buffer[kMaxAmountTextLength];
    return std::string(buffer, WriteAmountText(amount, MinDecimals::kTwo, buffer));
}

std::string AmountToCountText(Amount amount) {
    std::string text = AmountToDisplayText(amount);
    // The display text has two decimals at least and four at most: the rest are zeros. Padded
    // here, so that WriteAmountText, which the batch path runs on every result, stays as lean.
    return text.append(4 - (text.size() - text.find(',') - 1), '0');
}

Amount RoundToHundredths(Amount amount) noexcept {
    const std::int64_t count = amount.count();
    const std::uint64_t magnitude =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    std::uint64_t hundredths = magnitude / 100;
    const std::uint64_t rest = magnitude % 100;
    if (rest > 50 || (rest == 50 && hundredths % 2 == 1)) ++hundredths;
    // At most 92233720368547758 hundredths: the result always fits, whatever the sign.
    const auto rounded = static_cast<std::int64_t>(hundredths * 100);
    return Amount(count < 0 ? -rounded : rounded);
}

template <class E>
E PercentWorking(Amount rate, Amount amount) {
    E value = Multiply(ToExtended<E>(rate), ToExtended<E>(amount));
    value = Divide(value, E(100));
    return Divide(value, E(Amount::kCountsPerUnit));
}

template <class E>
Amount PercentOfIn(Amount rate, Amount amount) {
    return StoreAsAmount(PercentWorking<E>(rate, amount));
}

Amount PercentOf(Amount rate, Amount amount) {
    return InWorkingFormat([&]<class E>() { return PercentOfIn<E>(rate, amount); });
}

// Both formats' versions, for the calculations that picked theirs.
template std::optional<Amount> TryTextToAmountIn<portable::Extended>(std::string_view) noexcept;
template Amount TextToAmountIn<portable::Extended>(std::string_view);
template Amount PercentOfIn<portable::Extended>(Amount, Amount);
template portable::Extended PercentWorking<portable::Extended>(Amount, Amount);
#if !VOMB_PORTABLE_ARITHMETIC
template std::optional<Amount> TryTextToAmountIn<X87Extended>(std::string_view) noexcept;
template Amount TextToAmountIn<X87Extended>(std::string_view);
template Amount PercentOfIn<X87Extended>(Amount, Amount);
template X87Extended PercentWorking<X87Extended>(Amount, Amount);
#endif

}  // namespace vomb
