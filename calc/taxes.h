// The tax calculation of an individual entrepreneur: eleven input texts in, twelve results out.
// It is what the window's Calculate runs on its fields, and what vomb-calc runs on each case.
#pragma once

#include "calc/fields.h"

namespace vomb {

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
