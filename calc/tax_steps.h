// The steps of the tax calculation, in a working format E, shown to a recorder as they are taken,
// and the text of each step's formula beside the code that computes it. CalculateTaxes runs them
// with NoRecorder, whose empty calls compile away, so the plain calculation pays nothing for the
// account; MakeAccount runs the very same steps with a recorder that keeps every figure. Only
// calc/ includes this file.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "calc/amount.h"
#include "calc/errors.h"
#include "calc/exact_text.h"
#include "calc/fields.h"
#include "calc/working_format.h"

namespace vomb::steps {

// Exact steps: sums and differences on the counts themselves. 128 bits hold any partial sum of
// a few counts, so only the value a step yields has to lie in the range of counts.
using ExactSum = ExactInt;

inline ExactSum Exact(Amount a) {
    return a.count();
}

inline Amount StoreExact(ExactSum value) {
    if (value < Amount::Min().count() || value > Amount::Max().count()) throw EInvalidOp();
    return Amount(static_cast<std::int64_t>(value));
}

// 100 % as a count.
inline constexpr std::int64_t kHundredPercent = 100 * Amount::kCountsPerUnit;

// Left undefined: a formula text that reaches it at compile time does not build.
void FormulaNamesNoField();

// A formula over the names of its operands in braces, "{snds} = {x} × {nds} ÷ ({nds} + 100)",
// from which the account writes both the formula in captions and its figures. Formed at compile
// time only, and each name in braces must be one in the tables of fields.h.
class FormulaText {
  public:
    // Implicit, so that the tables below read as plain texts.
    consteval FormulaText(const char* text)  // NOLINT(google-explicit-constructor)
        : text_(text) {
        for (std::string_view rest = text_; !rest.empty();) {
            const std::size_t open = rest.find('{');
            if (open == std::string_view::npos) break;
            const std::size_t close = rest.find('}', open);
            if (close == std::string_view::npos ||
                !IsFieldName(rest.substr(open + 1, close - open - 1)))
                FormulaNamesNoField();
            rest.remove_prefix(close + 1);
        }
    }

    constexpr std::string_view text() const { return text_; }

    // The name before " = ": the value the formula gives.
    constexpr std::string_view subject() const { return text_.substr(1, text_.find('}') - 1); }

  private:
    static constexpr bool IsFieldName(std::string_view name) {
        for (const FieldInfo& f : kInputFields)
            if (f.name == name) return true;
        for (const FieldInfo& f : kResultFields)
            if (f.name == name) return true;
        for (const FieldInfo& f : kIntermediateFields)
            if (f.name == name) return true;
        return false;
    }

    std::string_view text_;
};

struct Formula {
    FormulaText text;
    FormulaText zero_text = "";  // the rule that makes the value 0, where there is one
};

// The formulas that Run below computes, each result's and each intermediate value's, in the order
// of their fields: a change to a step's code is a change to its text here.
inline constexpr std::array<Formula, kResultCount> kResultFormulas{{
    {"{npr} = {pribil} × {np} ÷ 100"},
    {"{mbr} = {pribil} × {mb} ÷ 100"},
    {"{bmor} = {npr} − {mbr}"},
    {"{bmop} = {np} − {mb}"},
    {"{snds} = {x} × {nds} ÷ ({nds} + 100)"},
    {"{nb} = {pribil} − {npr} − {snds}"},
    {"{ndsr} = {snds} − {vicheti}"},
    {"{inr} = {npr} + {ndsr} + {scpf} + {ncpf} + {esv}"},
    {"{inp} = {inr} × 100 ÷ {pribil}", "{inp} = 0, так как {pribil} ≤ 0"},
    {"{c1r} = {esv} × {c1p} ÷ {s}", "{c1r} = 0, так как {s} ≤ 0"},
    {"{c2r} = {esv} × {c2p} ÷ {s}", "{c2r} = 0, так как {s} ≤ 0"},
    {"{c3r} = {esv} − {c1r} − {c2r}"},
}};

inline constexpr std::array<Formula, kIntermediateCount> kIntermediateFormulas{{
    {"{x} = {pribil} − {npr}"},
    {"{s} = {c1p} + {c2p} + {c3p}"},
}};

// Each formula gives the value of its own place in the table.
template <std::size_t N>
consteval bool FormulasMatch(const std::array<Formula, N>& formulas,
                             const std::array<FieldInfo, N>& fields) {
    for (std::size_t i = 0; i < N; ++i) {
        if (formulas[i].text.subject() != fields[i].name) return false;
        if (!formulas[i].zero_text.text().empty() &&
            formulas[i].zero_text.subject() != fields[i].name)
            return false;
    }
    return true;
}
static_assert(FormulasMatch(kResultFormulas, kResultFields));
static_assert(FormulasMatch(kIntermediateFormulas, kIntermediateFields));

// What a recorder is told. Begin, with the step's field (an InputField, ResultField or
// IntermediateField), comes before each step that can fail, so that a recorder knows which step
// an error ended. A quotient step hands over, beside its working value, the exact ratio of counts
// that its formula stands for, as a function that gives it: the plain recorder never calls it, and
// the plain calculation compiles to the very code it had without it (exact values passed and
// dropped would still shift its registers about).
struct NoRecorder {
    template <class Field>
    void Begin(Field /*step*/) {}
    void Input(InputField /*field*/, std::string_view /*text*/, Amount /*value*/) {}
    void Intermediate(IntermediateField /*field*/, Amount /*value*/) {}
    void Exact(ResultField /*field*/, Amount /*value*/) {}
    template <class E, class ExactRatioOf>
    void RoundedTwice(ResultField /*field*/, E /*working*/, Amount /*count*/, Amount /*value*/,
                      ExactRatioOf /*exact*/) {}
    void ZeroByRule(ResultField /*field*/) {}
};

// A quotient or percentage step's end: the working value stored as a count, then rounded to
// kopecks; both figures go to the recorder with the exact ratio, `exact()` a CountRatio.
template <class E, class Recorder, class ExactRatioOf>
Amount RoundTwice(Recorder& recorder, ResultField field, E working, ExactRatioOf exact) {
    const Amount count = StoreAsAmount(working);
    const Amount value = RoundToHundredths(count);
    recorder.RoundedTwice(field, working, count, value, exact);
    return value;
}

template <class E, class Recorder>
Amount Convert(Recorder& recorder, const InputTexts& texts, InputField field) {
    recorder.Begin(field);
    const Amount value = TextToAmountIn<E>(texts[field]);
    recorder.Input(field, texts[field], value);
    return value;
}

template <class Recorder>
Amount ExactResult(Recorder& recorder, ResultField field, ExactSum sum) {
    recorder.Begin(field);
    const Amount value = StoreExact(sum);
    recorder.Exact(field, value);
    return value;
}

// c1r and c2r: esv × weight / S, the product formed first; 0 when S is not positive.
template <class E, class Recorder>
Amount SharePart(Recorder& recorder, ResultField field, Amount weight, Amount esv,
                 Amount split_sum) {
    recorder.Begin(field);
    if (split_sum.count() <= 0) {
        recorder.ZeroByRule(field);
        return Amount();
    }
    const E product = Multiply(ToExtended<E>(weight), ToExtended<E>(esv));
    return RoundTwice(recorder, field, Divide(product, ToExtended<E>(split_sum)), [&] {
        return CountRatio{Exact(esv) * Exact(weight), Exact(split_sum)};
    });
}

template <class E, class Recorder>
TaxResults Run(const InputTexts& texts, Recorder& recorder) {
    // Step 1: the nine inputs that every result needs, before anything is computed.
    const Amount pribil = Convert<E>(recorder, texts, kPribil);
    const Amount nds = Convert<E>(recorder, texts, kNds);
    const Amount vicheti = Convert<E>(recorder, texts, kVicheti);
    const Amount scpf = Convert<E>(recorder, texts, kScpf);
    const Amount ncpf = Convert<E>(recorder, texts, kNcpf);
    const Amount esv = Convert<E>(recorder, texts, kEsv);
    const Amount c1p = Convert<E>(recorder, texts, kC1p);
    const Amount c2p = Convert<E>(recorder, texts, kC2p);
    const Amount c3p = Convert<E>(recorder, texts, kC3p);

    // Steps 2-3: the profit tax and its local part; each rate is read only when its step comes,
    // so a profit tax out of range is reported before a bad text in mb. The percentage to the
    // nearest count, then to kopecks.
    const Amount np = Convert<E>(recorder, texts, kNp);
    recorder.Begin(kNpr);
    const Amount npr = RoundTwice(recorder, kNpr, PercentWorking<E>(np, pribil), [&] {
        return CountRatio{Exact(pribil) * Exact(np), kHundredPercent};
    });
    const Amount mb = Convert<E>(recorder, texts, kMb);
    recorder.Begin(kMbr);
    const Amount mbr = RoundTwice(recorder, kMbr, PercentWorking<E>(mb, pribil), [&] {
        return CountRatio{Exact(pribil) * Exact(mb), kHundredPercent};
    });

    const Amount bmor = ExactResult(recorder, kBmor, Exact(npr) - Exact(mbr));
    const Amount bmop = ExactResult(recorder, kBmop, Exact(np) - Exact(mb));
    recorder.Begin(kX);
    const Amount after_profit_tax = StoreExact(Exact(pribil) - Exact(npr));
    recorder.Intermediate(kX, after_profit_tax);

    // VAT contained in what is left: X × nds / (nds + 100 %), the ratio taken on the counts.
    recorder.Begin(kSnds);
    const E vat_product = Multiply(ToExtended<E>(after_profit_tax), ToExtended<E>(nds));
    const E vat_divisor = ToExtended<E>(nds) + E(kHundredPercent);
    const Amount snds = RoundTwice(recorder, kSnds, Divide(vat_product, vat_divisor), [&] {
        return CountRatio{Exact(after_profit_tax) * Exact(nds), Exact(nds) + kHundredPercent};
    });

    const Amount nb = ExactResult(recorder, kNb, Exact(pribil) - Exact(npr) - Exact(snds));
    const Amount ndsr = ExactResult(recorder, kNdsr, Exact(snds) - Exact(vicheti));
    const Amount inr = ExactResult(
        recorder, kInr, Exact(npr) + Exact(ndsr) + Exact(scpf) + Exact(ncpf) + Exact(esv));

    // The total as a percentage of the profit: ×100 and ÷pribil give the plain percentage,
    // ×10000 turns it into a count. No percentage of a profit that is not positive.
    recorder.Begin(kInp);
    Amount inp;
    if (pribil.count() > 0) {
        E percentage = Multiply(ToExtended<E>(inr), E(100));
        percentage = Divide(percentage, ToExtended<E>(pribil));
        percentage = Multiply(percentage, E(Amount::kCountsPerUnit));
        inp = RoundTwice(recorder, kInp, percentage, [&] {
            return CountRatio{Exact(inr) * kHundredPercent, Exact(pribil)};
        });
    } else {
        recorder.ZeroByRule(kInp);
    }

    // The social contribution split in proportion to three weights; part 3 takes the remainder
    // so that the parts add up to esv exactly.
    recorder.Begin(kS);
    const Amount split_sum = StoreExact(Exact(c1p) + Exact(c2p) + Exact(c3p));
    recorder.Intermediate(kS, split_sum);
    const Amount c1r = SharePart<E>(recorder, kC1r, c1p, esv, split_sum);
    const Amount c2r = SharePart<E>(recorder, kC2r, c2p, esv, split_sum);
    const Amount c3r = ExactResult(recorder, kC3r, Exact(esv) - Exact(c1r) - Exact(c2r));

    return {npr, mbr, bmor, bmop, snds, nb, ndsr, inr, inp, c1r, c2r, c3r};
}

}  // namespace vomb::steps
