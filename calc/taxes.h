// The tax calculation of an individual entrepreneur: eleven input texts in, twelve results out.
// It is what the window's Calculate runs on its fields, and what vomb-calc runs on each case.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "calc/amount.h"

namespace vomb {

// The inputs, in the slot order of the saved inputs file.
enum InputField : std::size_t {
    kPribil,
    kNp,
    kMb,
    kNds,
    kVicheti,
    kScpf,
    kNcpf,
    kEsv,
    kC1p,
    kC2p,
    kC3p
};
inline constexpr std::size_t kInputCount = 11;

// The results, in the order they are computed and written.
enum ResultField : std::size_t {
    kNpr,
    kMbr,
    kBmor,
    kBmop,
    kSnds,
    kNb,
    kNdsr,
    kInr,
    kInp,
    kC1r,
    kC2r,
    kC3r
};
inline constexpr std::size_t kResultCount = 12;

using InputTexts = std::array<std::string_view, kInputCount>;
using TaxResults = std::array<Amount, kResultCount>;

// Converts the eleven texts and computes the twelve results. Throws the first error met in the
// order of the steps: EConvertError for a text that is no amount (the first nine inputs are
// converted before anything is computed, np and mb only when their step comes), EZeroDivide or
// EInvalidOp for a VAT rate of -100 %, EInvalidOp for any value outside the range of counts.
// Pure: nothing is kept between calls and a failed call leaves nothing behind.
TaxResults CalculateTaxes(const InputTexts& texts);

// The same in a given working format E (working_format.h); CalculateTaxes runs it in the active
// one.
template <class E>
TaxResults CalculateTaxesIn(const InputTexts& texts);

}  // namespace vomb
