// An independent model of vomb's money arithmetic, built on MPFR rather than on the processor.
//
// MPFR at 64 bits of precision, with the exponent range of the 80-bit extended format and
// subnormal results rounded as that format rounds them, gives every operation exactly the result
// the extended format must give. Nothing here calls the calculation core: the text reading, the
// powers of ten and the tax steps are written again from the rules, so that a fault in the core
// cannot hide in a shared helper.
#pragma once

// intmax_t first: mpfr.h declares its intmax_t functions only when it is known.
#include <inttypes.h>
#include <cstdint>

#include <mpfr.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace oracle {

// Puts MPFR's exponent range on that of the extended format. Call before any other function.
void InstallExtendedFormat();

// A value of the working format. Always holds a value MPFR has rounded to 64 bits.
class Ext {
  public:
    Ext();
    explicit Ext(std::int64_t count);          // every count is exact
    static Ext FromLongDouble(long double x);  // exact
    Ext(const Ext& other);
    Ext& operator=(const Ext& other);
    ~Ext();

    mpfr_srcptr get() const { return value_; }
    mpfr_ptr get() { return value_; }

    bool IsZero() const { return mpfr_zero_p(value_) != 0; }
    bool IsInf() const { return mpfr_inf_p(value_) != 0; }
    bool IsNan() const { return mpfr_nan_p(value_) != 0; }
    long double ToLongDouble() const;  // exact: the value already fits the format

    // The same value as `x` (either sign of zero counts as zero; NaN equals NaN).
    bool Equals(long double x) const;

  private:
    mpfr_t value_;
};

// Faults in the order the error classes list them; kNone means a value.
enum class Fault { kNone, kConvert, kInvalidOp, kZeroDivide, kOverflow };
const char* FaultName(Fault fault);

// Each operation is rounded to nearest, ties to even, subnormal results included. The plain
// operations give infinities and NaNs as the format does; callers decide what is a fault.
Ext Add(const Ext& a, const Ext& b);
Ext Mul(const Ext& a, const Ext& b);
Ext Div(const Ext& a, const Ext& b);

// 10^n correctly rounded into the format (infinite when it lies beyond the format's range).
const Ext& PowerOfTen(unsigned n);

// The arithmetic faults of a product or quotient: overflow to infinity, x/0 and 0/0.
Fault MulFault(const Ext& a, const Ext& b, Ext& out);
Fault DivFault(const Ext& a, const Ext& b, Ext& out);

// Rounds to a whole count, ties to even; no value (an invalid operation) outside -2^63 … 2^63-1.
std::optional<std::int64_t> StoreCount(const Ext& value);

// The count rounded to a multiple of 100, ties to the even hundredth.
std::int64_t RoundToHundredths(std::int64_t count);

// rate × amount ÷ 100 ÷ 10000 before it is stored: the working value.
Fault PercentWorking(std::int64_t rate, std::int64_t amount, Ext& out);

// rate × amount ÷ 100 ÷ 10000, stored.
Fault PercentOf(std::int64_t rate, std::int64_t amount, std::int64_t& out);

// Reads an amount text by the rules; no value when the text is malformed, overflows the format
// or rounds outside the range of counts.
std::optional<std::int64_t> TextToCount(std::string_view text);

// The whole calculation: eleven texts (pribil np mb nds vicheti scpf ncpf esv c1p c2p c3p) to
// twelve counts (npr mbr bmor bmop snds nb ndsr inr inp c1r c2r c3r), or the first fault met.
struct Calculation {
    Fault fault = Fault::kNone;
    std::string bad_text;  // for kConvert: the text that failed
    std::array<std::int64_t, 12> results{};
    // The inputs read before any fault, and the working value of each quotient computed (npr mbr
    // snds inp c1r c2r), before it is stored: also when its store fails.
    std::array<std::int64_t, 11> inputs{};
    std::array<std::optional<Ext>, 12> working;
};
Calculation Calculate(const std::array<std::string_view, 11>& texts);

// The count as its shortest text with the decimal comma (1234,5), written without the core.
std::string CountText(std::int64_t count);

}  // namespace oracle
