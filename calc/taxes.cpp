#include "calc/taxes.h"

#include "calc/errors.h"
#include "calc/working_format.h"

namespace vomb {

namespace {

// Exact steps: sums and differences on the counts themselves. 128 bits hold any partial sum of
// a few counts, so only the value a step yields has to lie in the range of counts.
__extension__ using ExactSum = __int128;

ExactSum Exact(Amount a) {
    return a.count();
}

Amount StoreExact(ExactSum value) {
    if (value < Amount::Min().count() || value > Amount::Max().count()) throw EInvalidOp();
    return Amount(static_cast<std::int64_t>(value));
}

// 100 % as a count.
constexpr std::int64_t kHundredPercent = 100 * Amount::kCountsPerUnit;

// Percentage steps: the percentage to the nearest count, then to kopecks.
template <class E>
Amount PercentageStep(Amount rate, Amount amount) {
    return RoundToHundredths(PercentOfIn<E>(rate, amount));
}

// Quotient steps end alike: the working value is stored as a count, then rounded to kopecks.
template <class E>
Amount QuotientResult(E quotient) {
    return RoundToHundredths(StoreAsAmount(quotient));
}

// c1r and c2r: esv × weight / S, the product formed first.
template <class E>
Amount SharePart(Amount weight, Amount esv, Amount split_sum) {
    if (split_sum.count() <= 0) return Amount();
    const E product = Multiply(ToExtended<E>(weight), ToExtended<E>(esv));
    return QuotientResult(Divide(product, ToExtended<E>(split_sum)));
}

}  // namespace

template <class E>
TaxResults CalculateTaxesIn(const InputTexts& texts) {
    // Step 1: the nine inputs that every result needs, before anything is computed.
    const Amount pribil = TextToAmountIn<E>(texts[kPribil]);
    const Amount nds = TextToAmountIn<E>(texts[kNds]);
    const Amount vicheti = TextToAmountIn<E>(texts[kVicheti]);
    const Amount scpf = TextToAmountIn<E>(texts[kScpf]);
    const Amount ncpf = TextToAmountIn<E>(texts[kNcpf]);
    const Amount esv = TextToAmountIn<E>(texts[kEsv]);
    const Amount c1p = TextToAmountIn<E>(texts[kC1p]);
    const Amount c2p = TextToAmountIn<E>(texts[kC2p]);
    const Amount c3p = TextToAmountIn<E>(texts[kC3p]);

    // Steps 2-3: the profit tax and its local part; each rate is read only when its step comes,
    // so a profit tax out of range is reported before a bad text in mb.
    const Amount np = TextToAmountIn<E>(texts[kNp]);
    const Amount npr = PercentageStep<E>(np, pribil);
    const Amount mb = TextToAmountIn<E>(texts[kMb]);
    const Amount mbr = PercentageStep<E>(mb, pribil);

    const Amount bmor = StoreExact(Exact(npr) - Exact(mbr));
    const Amount bmop = StoreExact(Exact(np) - Exact(mb));
    const Amount after_profit_tax = StoreExact(Exact(pribil) - Exact(npr));

    // VAT contained in what is left: X × nds / (nds + 100 %), the ratio taken on the counts.
    const E vat_product = Multiply(ToExtended<E>(after_profit_tax), ToExtended<E>(nds));
    const E vat_divisor = ToExtended<E>(nds) + E(kHundredPercent);
    const Amount snds = QuotientResult(Divide(vat_product, vat_divisor));

    const Amount nb = StoreExact(Exact(pribil) - Exact(npr) - Exact(snds));
    const Amount ndsr = StoreExact(Exact(snds) - Exact(vicheti));
    const Amount inr =
        StoreExact(Exact(npr) + Exact(ndsr) + Exact(scpf) + Exact(ncpf) + Exact(esv));

    // The total as a percentage of the profit: ×100 and ÷pribil give the plain percentage,
    // ×10000 turns it into a count. No percentage of a profit that is not positive.
    Amount inp;
    if (pribil.count() > 0) {
        E percentage = Multiply(ToExtended<E>(inr), E(100));
        percentage = Divide(percentage, ToExtended<E>(pribil));
        percentage = Multiply(percentage, E(Amount::kCountsPerUnit));
        inp = QuotientResult(percentage);
    }

    // The social contribution split in proportion to three weights; part 3 takes the remainder
    // so that the parts add up to esv exactly.
    const Amount split_sum = StoreExact(Exact(c1p) + Exact(c2p) + Exact(c3p));
    const Amount c1r = SharePart<E>(c1p, esv, split_sum);
    const Amount c2r = SharePart<E>(c2p, esv, split_sum);
    const Amount c3r = StoreExact(Exact(esv) - Exact(c1r) - Exact(c2r));

    return {npr, mbr, bmor, bmop, snds, nb, ndsr, inr, inp, c1r, c2r, c3r};
}

TaxResults CalculateTaxes(const InputTexts& texts) {
    return InWorkingFormat([&]<class E>() { return CalculateTaxesIn<E>(texts); });
}

template TaxResults CalculateTaxesIn<portable::Extended>(const InputTexts&);
#if !VOMB_PORTABLE_ARITHMETIC
template TaxResults CalculateTaxesIn<X87Extended>(const InputTexts&);
#endif

}  // namespace vomb
