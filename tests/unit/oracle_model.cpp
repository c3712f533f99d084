/*
 * Works the account out from eleven texts on MPFR numbers that round like the 64-bit extended
 * format, and reports the fault that stops it. TextToCount turns a text into a count, a whole
 * number of ten-thousandths; Calculate multiplies and divides counts as Ext values, brings the
 * working values back through StoreCount and RoundToHundredths, and does its plain sums in 128-bit
 * integers. MulFault and DivFault turn NaN, overflow and zero divisors into a Fault.
 * InstallExtendedFormat has to run before any of the arithmetic, because the exponent range
 * belongs to MPFR and not to each number.
 */
#include "oracle_model.h"

#include <algorithm>
#include <map>

namespace oracle {

namespace {

// The extended format: a 64-bit significand, the largest finite value just below 2^16384, the
// smallest subnormal 2^-16445. MPFR writes values as m × 2^e with 1/2 <= m < 1, hence the bounds.
constexpr mpfr_prec_t kPrecision = 64;
constexpr mpfr_exp_t kEmax = 16384;
// The least positive number is 1/2 × 2^-16444 = 2^-16445.
constexpr mpfr_exp_t kEmin = -16444;

// Rounds a result that MPFR computed within the exponent range down to the subnormal grid.
void Finish(mpfr_ptr r, int ternary) {
    // The ternary value tells on which side of the exact result the first rounding fell, so
    // cutting a subnormal to fewer bits does not round twice.
    mpfr_subnormalize(r, ternary, MPFR_RNDN);
}

__extension__ using Wide = __int128;

constexpr std::int64_t kMin = INT64_MIN;
constexpr std::int64_t kMax = INT64_MAX;

// Sums are formed whole in 128 bits and checked here before they are narrowed, so an intermediate
// may leave the 64-bit range as long as the total comes back.
bool InRange(Wide v) {
    return v >= kMin && v <= kMax;
}

}  // namespace

// Under MPFR's far wider default range, results would neither overflow at 2^16384 nor reach the
// subnormal grid.
void InstallExtendedFormat() {
    mpfr_set_emin(kEmin);
    mpfr_set_emax(kEmax);
}

// mpfr_init2 leaves a NaN, hence the explicit zero. The other constructors delegate here, so
// value_ is initialised before they assign to it.
Ext::Ext() {
    mpfr_init2(value_, kPrecision);
    mpfr_set_zero(value_, 1);
}

// Exact for every count, since 64 bits of precision hold any std::int64_t.
Ext::Ext(std::int64_t count) : Ext() {
    mpfr_set_sj(value_, count, MPFR_RNDN);
}

Ext Ext::FromLongDouble(long double x) {
    Ext e;
    mpfr_set_ld(e.value_, x, MPFR_RNDN);
    return e;
}

Ext::Ext(const Ext& other) : Ext() {
    mpfr_set(value_, other.value_, MPFR_RNDN);
}

// Both sides have the same precision, so the copy is exact and the storage is reused; assigning an
// object to itself is harmless.
Ext& Ext::operator=(const Ext& other) {
    mpfr_set(value_, other.value_, MPFR_RNDN);
    return *this;
}

Ext::~Ext() {
    mpfr_clear(value_);
}

long double Ext::ToLongDouble() const {
    return mpfr_get_ld(value_, MPFR_RNDN);
}

// Any NaN matches any NaN here, unlike in mpfr_equal_p, while zeros of either sign are equal.
bool Ext::Equals(long double x) const {
    if (x != x) return IsNan();
    const Ext other = FromLongDouble(x);
    return mpfr_equal_p(value_, other.value_) != 0;
}

const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::kNone:
            return "a value";
        case Fault::kConvert:
            return "EConvertError";
        case Fault::kInvalidOp:
            return "EInvalidOp";
        case Fault::kZeroDivide:
            return "EZeroDivide";
        case Fault::kOverflow:
            return "EOverflow";
    }
    return "?";
}

Ext Add(const Ext& a, const Ext& b) {
    Ext r;
    Finish(r.get(), mpfr_add(r.get(), a.get(), b.get(), MPFR_RNDN));
    return r;
}

Ext Mul(const Ext& a, const Ext& b) {
    Ext r;
    Finish(r.get(), mpfr_mul(r.get(), a.get(), b.get(), MPFR_RNDN));
    return r;
}

Ext Div(const Ext& a, const Ext& b) {
    Ext r;
    Finish(r.get(), mpfr_div(r.get(), a.get(), b.get(), MPFR_RNDN));
    return r;
}

// The true power is rounded once, not built up by rounded multiplications; from 10^4933 on it is
// infinite. References stay valid as the cache grows because std::map does not move its elements.
// A cached value keeps the exponent range in force when it was first asked for.
const Ext& PowerOfTen(unsigned n) {
    static std::map<unsigned, Ext> cache;
    auto it = cache.find(n);
    if (it == cache.end()) {
        Ext p;
        Finish(p.get(), mpfr_ui_pow_ui(p.get(), 10, n, MPFR_RNDN));
        it = cache.emplace(n, p).first;
    }
    return it->second;
}

// An infinity counts as overflow only when both operands were finite. `out` is written before the
// operands are examined, so a caller that needs kOverflow must not pass the same object as operand
// and result; Calculate passes a copy, Ext(q).
Fault MulFault(const Ext& a, const Ext& b, Ext& out) {
    out = Mul(a, b);
    if (out.IsNan()) return Fault::kInvalidOp;
    if (out.IsInf() && !a.IsInf() && !b.IsInf()) return Fault::kOverflow;
    return Fault::kNone;
}

// A zero divisor is settled before dividing and leaves `out` untouched: 0/0 is an invalid
// operation, 5/0 a division by zero. As in MulFault, `out` is written before `a` is examined.
Fault DivFault(const Ext& a, const Ext& b, Ext& out) {
    if (b.IsZero()) return a.IsZero() || a.IsNan() ? Fault::kInvalidOp : Fault::kZeroDivide;
    out = Div(a, b);
    if (out.IsNan()) return Fault::kInvalidOp;
    if (out.IsInf() && !a.IsInf()) return Fault::kOverflow;
    return Fault::kNone;
}

std::optional<std::int64_t> StoreCount(const Ext& value) {
    if (value.IsNan() || value.IsInf()) return std::nullopt;
    Ext whole;
    // mpfr_rint with MPFR_RNDN breaks ties to even (mpfr_round would break them away from zero).
    mpfr_rint(whole.get(), value.get(), MPFR_RNDN);
    // The range is tested after rounding: 2^63 - 0.5 fits the format, ties to the even 2^63 and is
    // refused, while -2^63 itself is accepted.
    if (mpfr_cmp_si_2exp(whole.get(), -1, 63) < 0) return std::nullopt;
    if (mpfr_cmp_ui_2exp(whole.get(), 1, 63) >= 0) return std::nullopt;
    return static_cast<std::int64_t>(mpfr_get_sj(whole.get(), MPFR_RNDN));
}

// 250 gives 200 and 350 gives 400; -250 becomes q = -3, r = 50, and the odd q moves up to -2,
// giving -200. The result stays in range even for the smallest and largest counts.
std::int64_t RoundToHundredths(std::int64_t count) {
    // Floor division, then the tie goes to the even hundredth; symmetric because ties to even is.
    std::int64_t q = count / 100;
    std::int64_t r = count % 100;
    if (r < 0) {
        r += 100;
        q -= 1;
    }
    if (r > 50 || (r == 50 && (q & 1) != 0)) ++q;
    return q * 100;
}

// Three operations, each rounded; a single division by 1000000 could differ in the last bit. A
// rate of 24 (240000 counts) on 1000000 (10^10 counts) gives 2.4 × 10^15, then 2.4 × 10^13, then
// 2.4 × 10^9 counts, which is 240000.
Fault PercentWorking(std::int64_t rate, std::int64_t amount, Ext& out) {
    if (const Fault f = MulFault(Ext(rate), Ext(amount), out); f != Fault::kNone) return f;
    if (const Fault f = DivFault(Ext(out), Ext(100), out); f != Fault::kNone) return f;
    return DivFault(Ext(out), Ext(10000), out);
}

// On a fault `out` keeps its old value. The count is not rounded to hundredths here.
Fault PercentOf(std::int64_t rate, std::int64_t amount, std::int64_t& out) {
    Ext v;
    if (const Fault f = PercentWorking(rate, amount, v); f != Fault::kNone) return f;
    const auto stored = StoreCount(v);
    if (!stored) return Fault::kInvalidOp;
    out = *stored;
    return Fault::kNone;
}

// Accepts spaces, a sign, digits, a comma with more digits, an exponent and spaces again. A lone
// comma reads as zero, but a text with neither a digit nor a comma before the exponent is refused.
std::optional<std::int64_t> TextToCount(std::string_view text) {
    const std::size_t end = text.size();
    std::size_t i = 0;
    const auto is_digit = [&](std::size_t at) {
        return at < end && text[at] >= '0' && text[at] <= '9';
    };
    while (i < end && text[i] == ' ') ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    std::string digits;
    bool read_something = false;
    while (is_digit(i)) {
        digits += text[i++];
        read_something = true;
    }
    std::int64_t fraction_digits = 0;
    if (i < end && text[i] == ',') {
        ++i;
        read_something = true;
        while (is_digit(i)) {
            digits += text[i++];
            ++fraction_digits;
        }
    }
    if (!read_something) return std::nullopt;

    std::int64_t exponent = 0;
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponent_negative = false;
        // Reading stops once the exponent reaches 500, so it cannot exceed 4999; a digit left
        // over, as in 1E12345, makes the whole text fail at the end check.
        if (i < end && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
        while (is_digit(i) && exponent < 500) exponent = exponent * 10 + (text[i++] - '0');
        if (exponent_negative) exponent = -exponent;
    }
    while (i < end && text[i] == ' ') ++i;
    if (i != end) return std::nullopt;

    // N = N × 10 + digit: two operations, each rounded.
    static const Ext ten(10);
    static const std::array<Ext, 10> digit_values = [] {
        std::array<Ext, 10> values;
        for (int d = 0; d < 10; ++d) values[static_cast<std::size_t>(d)] = Ext(d);
        return values;
    }();
    Ext n;
    for (const char c : digits) {
        Finish(n.get(), mpfr_mul(n.get(), n.get(), ten.get(), MPFR_RNDN));
        const Ext& d = digit_values[static_cast<std::size_t>(c - '0')];
        Finish(n.get(), mpfr_add(n.get(), n.get(), d.get(), MPFR_RNDN));
        if (n.IsInf()) return std::nullopt;  // overflow
    }

    // The 4 scales units to counts, and each digit after the comma takes one power back: 3,6 is 36
    // with k = 3, so 36000 counts.
    const std::int64_t k = 4 + exponent - fraction_digits;
    const std::uint64_t m = k < 0 ? static_cast<std::uint64_t>(-k) : static_cast<std::uint64_t>(k);
    // The power is applied in up to three separately rounded steps: m = 600 splits into 24, 64 and
    // 512.
    const std::uint64_t steps[] = {m % 32, 32 * ((m / 32) % 16), 512 * (m / 512)};
    for (const std::uint64_t step : steps) {
        if (step == 0) continue;
        // Constants far beyond the format are all infinite alike.
        const Ext& factor =
            PowerOfTen(static_cast<unsigned>(std::min<std::uint64_t>(step, 100000)));
        // n is both operand and result, so an overflow passes as kNone here and the infinity is
        // refused by StoreCount.
        const Fault f = k > 0 ? MulFault(n, factor, n) : DivFault(n, factor, n);
        if (f != Fault::kNone) return std::nullopt;
    }
    // The sign has to go on before the store: -922337203685477,5808 is -2^63 and fits, whereas its
    // magnitude does not.
    if (negative) mpfr_neg(n.get(), n.get(), MPFR_RNDN);
    return StoreCount(n);
}

Calculation Calculate(const std::array<std::string_view, 11>& texts) {
    Calculation c;
    std::array<std::int64_t, 11> in{};
    const auto read = [&](std::size_t field) {
        const auto count = TextToCount(texts[field]);
        if (!count) {
            c.fault = Fault::kConvert;
            c.bad_text = std::string(texts[field]);
            return false;
        }
        in[field] = *count;
        c.inputs[field] = *count;
        return true;
    };
    const auto fail = [&](Fault f) {
        c.fault = f;
        return c;
    };
    // Field numbers in the input order of the rules.
    enum { pribil, np, mb, nds, vicheti, scpf, ncpf, esv, c1p, c2p, c3p };

    // np and mb are left out because each is read just before its own percentage. With several bad
    // inputs this order decides which fault is reported, so a fault in computing npr comes before
    // an unreadable mb.
    for (const std::size_t field : {pribil, nds, vicheti, scpf, ncpf, esv, c1p, c2p, c3p}) {
        if (!read(field)) return c;
    }
    // Result numbers in the output order of the rules.
    enum { r_npr, r_mbr, r_bmor, r_bmop, r_snds, r_nb, r_ndsr, r_inr, r_inp, r_c1r, r_c2r };
    // Keeps a quotient's working value and stores it; no value when the store fails.
    const auto store = [&](std::size_t result, const Ext& working) {
        // The working value is kept before the range check, so it is there even when the store
        // fails.
        c.working[result] = working;
        return StoreCount(working);
    };
    Ext q;
    if (!read(np)) return c;
    if (const Fault f = PercentWorking(in[np], in[pribil], q); f != Fault::kNone) return fail(f);
    auto stored = store(r_npr, q);
    if (!stored) return fail(Fault::kInvalidOp);
    const std::int64_t npr = RoundToHundredths(*stored);
    if (!read(mb)) return c;
    if (const Fault f = PercentWorking(in[mb], in[pribil], q); f != Fault::kNone) return fail(f);
    stored = store(r_mbr, q);
    if (!stored) return fail(Fault::kInvalidOp);
    const std::int64_t mbr = RoundToHundredths(*stored);

    const Wide bmor = Wide{npr} - mbr;
    if (!InRange(bmor)) return fail(Fault::kInvalidOp);
    const Wide bmop = Wide{in[np]} - in[mb];
    if (!InRange(bmop)) return fail(Fault::kInvalidOp);
    const Wide x = Wide{in[pribil]} - npr;
    if (!InRange(x)) return fail(Fault::kInvalidOp);

    if (const Fault f = MulFault(Ext(static_cast<std::int64_t>(x)), Ext(in[nds]), q);
        f != Fault::kNone)
        return fail(f);
    // The rate is contained in x, hence the division by 100 plus the rate: 7600000000 × 200000 /
    // 1200000 stores as 1266666667 and rounds to 1266666700. A rate of -100 makes the divisor
    // zero, which DivFault reports.
    const Ext divisor = Add(Ext(in[nds]), Ext(1000000));
    if (const Fault f = DivFault(Ext(q), divisor, q); f != Fault::kNone) return fail(f);
    stored = store(r_snds, q);
    if (!stored) return fail(Fault::kInvalidOp);
    const std::int64_t snds = RoundToHundredths(*stored);

    const Wide nb = Wide{in[pribil]} - npr - snds;
    if (!InRange(nb)) return fail(Fault::kInvalidOp);
    const Wide ndsr = Wide{snds} - in[vicheti];
    if (!InRange(ndsr)) return fail(Fault::kInvalidOp);
    const Wide inr = Wide{npr} + ndsr + in[scpf] + in[ncpf] + in[esv];
    if (!InRange(inr)) return fail(Fault::kInvalidOp);

    std::int64_t inp = 0;
    // Without a positive pribil there is no division and inp stays zero.
    if (in[pribil] > 0) {
        if (const Fault f = MulFault(Ext(static_cast<std::int64_t>(inr)), Ext(100), q);
            f != Fault::kNone)
            return fail(f);
        if (const Fault f = DivFault(Ext(q), Ext(in[pribil]), q); f != Fault::kNone) return fail(f);
        if (const Fault f = MulFault(Ext(q), Ext(10000), q); f != Fault::kNone) return fail(f);
        stored = store(r_inp, q);
        if (!stored) return fail(Fault::kInvalidOp);
        inp = RoundToHundredths(*stored);
    }

    const Wide s = Wide{in[c1p]} + in[c2p] + in[c3p];
    if (!InRange(s)) return fail(Fault::kInvalidOp);
    std::array<std::int64_t, 2> parts{};
    for (std::size_t p = 0; p < 2; ++p) {
        // With no positive total weight both parts stay zero and c3r receives the whole esv.
        if (s <= 0) continue;
        const std::int64_t weight = in[p == 0 ? c1p : c2p];
        if (const Fault f = MulFault(Ext(weight), Ext(in[esv]), q); f != Fault::kNone)
            return fail(f);
        if (const Fault f = DivFault(Ext(q), Ext(static_cast<std::int64_t>(s)), q);
            f != Fault::kNone)
            return fail(f);
        stored = store(p == 0 ? r_c1r : r_c2r, q);
        if (!stored) return fail(Fault::kInvalidOp);
        parts[p] = RoundToHundredths(*stored);
    }
    // The third part is the remainder, so the three always add up to esv: equal weights and
    // 1000000 counts give 333300, 333300 and 333400.
    const Wide c3r = Wide{in[esv]} - parts[0] - parts[1];
    if (!InRange(c3r)) return fail(Fault::kInvalidOp);

    c.results = {npr,
                 mbr,
                 static_cast<std::int64_t>(bmor),
                 static_cast<std::int64_t>(bmop),
                 snds,
                 static_cast<std::int64_t>(nb),
                 static_cast<std::int64_t>(ndsr),
                 static_cast<std::int64_t>(inr),
                 inp,
                 parts[0],
                 parts[1],
                 static_cast<std::int64_t>(c3r)};
    return c;
}

std::string CountText(std::int64_t count) {
    const bool negative = count < 0;
    // Through the unsigned magnitude, so that the smallest count can be negated.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 10000);
    // Adding 10000 keeps the leading zeros: 250 becomes 10250, then 0250, and the text ends as
    // 0,025.
    std::string fraction = std::to_string(magnitude % 10000 + 10000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text.append(",").append(fraction);
    return text;
}

}  // namespace oracle
