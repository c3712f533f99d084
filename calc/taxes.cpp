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
Amount PercentageStep(Amount rate, Amount amount) {
    return RoundToHundredths(PercentOf(rate, amount));
}

// Quotient steps end alike: the working value is stored as a count, then rounded to kopecks.
Amount QuotientResult(Extended quotient) {
    return RoundToHundredths(StoreAsAmount(quotient));
}

// c1r and c2r: esv × weight / S, the product formed first.
Amount SharePart(Amount weight, Amount esv, Amount split_sum) {
    if (split_sum.count() <= 0) return Amount();
    const Extended product = Multiply(ToExtended(weight), ToExtended(esv));
    return QuotientResult(Divide(product, ToExtended(split_sum)));
}

}  // namespace

TaxResults CalculateTaxes(const InputTexts& texts) {
    InstallArithmeticSettings();
    // Step 1: the nine inputs that every result needs, before anything is computed.
    const Amount pribil = TextToAmount(texts[kPribil]);
    const Amount nds = TextToAmount(texts[kNds]);
    const Amount vicheti = TextToAmount(texts[kVicheti]);
    const Amount scpf = TextToAmount(texts[kScpf]);
    const Amount ncpf = TextToAmount(texts[kNcpf]);
    const Amount esv = TextToAmount(texts[kEsv]);
    const Amount c1p = TextToAmount(texts[kC1p]);
    const Amount c2p = TextToAmount(texts[kC2p]);
    const Amount c3p = TextToAmount(texts[kC3p]);

    // Steps 2-3: the profit tax and its local part; each rate is read only when its step comes,
    // so a profit tax out of range is reported before a bad text in mb.
    const Amount np = TextToAmount(texts[kNp]);
    const Amount npr = PercentageStep(np, pribil);
    const Amount mb = TextToAmount(texts[kMb]);
    const Amount mbr = PercentageStep(mb, pribil);

    const Amount bmor = StoreExact(Exact(npr) - Exact(mbr));
    const Amount bmop = StoreExact(Exact(np) - Exact(mb));
    const Amount after_profit_tax = StoreExact(Exact(pribil) - Exact(npr));

    // VAT contained in what is left: X × nds / (nds + 100 %), the ratio taken on the counts.
    const Extended vat_product = Multiply(ToExtended(after_profit_tax), ToExtended(nds));
    const Extended vat_divisor = ToExtended(nds) + kHundredPercent;
    const Amount snds = QuotientResult(Divide(vat_product, vat_divisor));

    const Amount nb = StoreExact(Exact(pribil) - Exact(npr) - Exact(snds));
    const Amount ndsr = StoreExact(Exact(snds) - Exact(vicheti));
    const Amount inr =
        StoreExact(Exact(npr) + Exact(ndsr) + Exact(scpf) + Exact(ncpf) + Exact(esv));

    // The total as a percentage of the profit: ×100 and ÷pribil give the plain percentage,
    // ×10000 turns it into a count. No percentage of a profit that is not positive.
    Amount inp;
    if (pribil.count() > 0) {
        Extended percentage = Multiply(ToExtended(inr), 100);
        percentage = Divide(percentage, ToExtended(pribil));
        percentage = Multiply(percentage, Amount::kCountsPerUnit);
        inp = QuotientResult(percentage);
    }

    // The social contribution split in proportion to three weights; part 3 takes the remainder
    // so that the parts add up to esv exactly.
    const Amount split_sum = StoreExact(Exact(c1p) + Exact(c2p) + Exact(c3p));
    const Amount c1r = SharePart(c1p, esv, split_sum);
    const Amount c2r = SharePart(c2p, esv, split_sum);
    const Amount c3r = StoreExact(Exact(esv) - Exact(c1r) - Exact(c2r));

    return {npr, mbr, bmor, bmop, snds, nb, ndsr, inr, inp, c1r, c2r, c3r};
}

}  // namespace vomb
