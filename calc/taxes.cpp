/*
 * Turns the run-time choice of number format into a template argument for the shared calculation
 * steps.
 */
#include "calc/taxes.h"

#include "calc/tax_steps.h"
#include "calc/working_format.h"

namespace vomb {

template <class E>
TaxResults CalculateTaxesIn(const InputTexts& texts) {
    steps::NoRecorder recorder;
    return steps::Run<E>(texts, recorder);
}

TaxResults CalculateTaxes(const InputTexts& texts) {
    return InWorkingFormat([&]<class E>() { return CalculateTaxesIn<E>(texts); });
}

// The header only declares the template, so a format not instantiated here fails to link
// elsewhere.
template TaxResults CalculateTaxesIn<portable::Extended>(const InputTexts&);
#if !VOMB_PORTABLE_ARITHMETIC
template TaxResults CalculateTaxesIn<X87Extended>(const InputTexts&);
#endif

}  // namespace vomb
