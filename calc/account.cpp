#include "calc/account.h"

#include <algorithm>
#include <utility>

#include "calc/errors.h"
#include "calc/exact_text.h"
#include "calc/fields.h"
#include "calc/tax_steps.h"
#include "calc/working_format.h"

namespace vomb {

namespace {

// ---- The formulas ---------------------------------------------------------------------------

// Each computed value's formula over the names of its operands, in braces. The figures of the
// account and its captions are both written from these.
struct Formula {
    std::string_view name;
    std::string_view pattern;
    std::string_view zero_pattern;  // the rule that makes it 0, where there is one
};

constexpr Formula kFormulas[] = {
    {"npr", "{npr} = {pribil} × {np} ÷ 100", ""},
    {"mbr", "{mbr} = {pribil} × {mb} ÷ 100", ""},
    {"bmor", "{bmor} = {npr} − {mbr}", ""},
    {"bmop", "{bmop} = {np} − {mb}", ""},
    {"x", "{x} = {pribil} − {npr}", ""},
    {"snds", "{snds} = {x} × {nds} ÷ ({nds} + 100)", ""},
    {"nb", "{nb} = {pribil} − {npr} − {snds}", ""},
    {"ndsr", "{ndsr} = {snds} − {vicheti}", ""},
    {"inr", "{inr} = {npr} + {ndsr} + {scpf} + {ncpf} + {esv}", ""},
    {"inp", "{inp} = {inr} × 100 ÷ {pribil}", "{inp} = 0, так как {pribil} ≤ 0"},
    {"s", "{s} = {c1p} + {c2p} + {c3p}", ""},
    {"c1r", "{c1r} = {esv} × {c1p} ÷ {s}", "{c1r} = 0, так как {s} ≤ 0"},
    {"c2r", "{c2r} = {esv} × {c2p} ÷ {s}", "{c2r} = 0, так как {s} ≤ 0"},
    {"c3r", "{c3r} = {esv} − {c1r} − {c2r}", ""},
};

constexpr struct {
    std::string_view identity;  // the names, in the same pattern form
} kChecks[] = {
    {"{npr} + {snds} + {nb} = {pribil}"},
    {"{mbr} + {bmor} = {npr}"},
    {"{c1r} + {c2r} + {c3r} = {esv}"},
};

constexpr std::string_view kXCaption = "X";
constexpr std::string_view kSCaption = "S";

// What follows the " = " of a formula: its figures are the operands', not the result's.
std::string_view RightSide(std::string_view pattern) {
    return pattern.substr(pattern.find(" = ") + 3);
}

const Formula& FormulaOf(std::string_view name) {
    return *std::find_if(std::begin(kFormulas), std::end(kFormulas),
                         [&](const Formula& f) { return f.name == name; });
}

// The caption and unit of a name: an input, a result, or X and S.
std::pair<std::string_view, std::string_view> CaptionOf(std::string_view name) {
    if (name == steps::kX) return {kXCaption, kRoubles};
    if (name == steps::kS) return {kSCaption, kPercent};
    for (const FieldInfo& f : kInputFields)
        if (f.name == name) return {f.caption, f.unit};
    for (const FieldInfo& f : kResultFields)
        if (f.name == name) return {f.caption, f.unit};
    return {name, ""};
}

// Replaces each {name} of `pattern` by what `write` gives for it; collects the names met.
template <class Write>
std::string Expand(std::string_view pattern, Write write,
                   std::vector<std::string_view>* names = nullptr) {
    std::string text;
    while (!pattern.empty()) {
        const std::size_t open = pattern.find('{');
        text.append(pattern.substr(0, open));
        if (open == std::string_view::npos) break;
        const std::size_t close = pattern.find('}', open);
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        text.append(write(name));
        if (names != nullptr) names->push_back(name);
        pattern.remove_prefix(close + 1);
    }
    return text;
}

// ---- The recorder -----------------------------------------------------------------------------

class AccountRecorder {
  public:
    explicit AccountRecorder(Account& account) : account_(account) {}

    void Begin(std::string_view step) { step_ = step; }

    void Input(InputField field, std::string_view text, Amount value) {
        values_.emplace_back(kInputFields[field].name, value);
        account_.steps.push_back({AccountStep::Kind::kInput, account_.inputs.size()});
        account_.inputs.push_back({field, std::string(text), value});
    }

    void Intermediate(std::string_view name, Amount value) {
        values_.emplace_back(name, value);
        const auto [caption, unit] = CaptionOf(name);
        const Formula& formula = FormulaOf(name);
        AccountIntermediate step{name,
                                 caption,
                                 unit,
                                 value,
                                 Captions(formula.pattern),
                                 Figures(RightSide(formula.pattern))};
        account_.steps.push_back({AccountStep::Kind::kIntermediate, account_.intermediates.size()});
        account_.intermediates.push_back(std::move(step));
    }

    void Exact(ResultField field, Amount value) { AddResult(field, value, false); }

    void ZeroByRule(ResultField field) { AddResult(field, Amount(), true); }

    template <class E>
    void RoundedTwice(ResultField field, E working, Amount count, Amount value) {
        AccountResult& result = AddResult(field, value, false);
        const BinaryParts parts = Decompose(working);
        const CountRatio exact = ExactRatio(field);
        DoubleRounding rounding;
        rounding.working = ExactText(parts);
        rounding.count = count;
        rounding.halfway_count = IsHalfwayCount(parts);
        rounding.halfway_kopecks = count.count() % 100 == 50 || count.count() % 100 == -50;
        rounding.exact = RatioText(exact);
        // The exact value of a stored result always rounds into the range.
        rounding.plain = RoundOnceToKopecks(exact).value_or(value);
        result.departure_kopecks = (value.count() - rounding.plain.count()) / 100;
        if (result.departure_kopecks != 0) {
            const std::optional<Amount> count_once = RoundOnceToKopecks({count.count(), 1});
            result.departure =
                count_once == rounding.plain ? Departure::kKopecks : Departure::kCount;
        }
        result.rounding = std::move(rounding);
    }

    // The step that an error ended, with the figures it had.
    void Failed(const Exception& error) {
        account_.failed_step = std::string(step_);
        account_.error = error.Message();
        const auto formula = std::find_if(std::begin(kFormulas), std::end(kFormulas),
                                          [&](const Formula& f) { return f.name == step_; });
        if (formula != std::end(kFormulas)) {
            account_.failed_formula = Captions(formula->pattern);
            account_.failed_figures = Figures(RightSide(formula->pattern));
        }
    }

    void Succeeded() {
        for (const auto& check : kChecks) {
            // Each identity holds by the calculation's construction; it is checked all the same.
            ExactInt left = 0;
            std::vector<std::string_view> names;
            Expand(
                check.identity, [](std::string_view) { return std::string(); }, &names);
            for (std::size_t i = 0; i + 1 < names.size(); ++i) left += Value(names[i]).count();
            account_.checks.push_back(
                {Expand(check.identity, [](std::string_view n) { return std::string(n); }),
                 Captions(check.identity), Figures(check.identity),
                 left == Value(names.back()).count()});
        }
    }

  private:
    AccountResult& AddResult(ResultField field, Amount value, bool zero_by_rule) {
        const std::string_view name = kResultFields[field].name;
        values_.emplace_back(name, value);
        const Formula& formula = FormulaOf(name);
        const std::string_view pattern = zero_by_rule ? formula.zero_pattern : formula.pattern;
        AccountResult result{field, value, Captions(pattern), "", {}, std::nullopt, zero_by_rule};
        result.figures = Expand(
            RightSide(pattern), [&](std::string_view n) { return AmountToDisplayText(Value(n)); },
            &result.operands);
        account_.steps.push_back({AccountStep::Kind::kResult, account_.results.size()});
        account_.results.push_back(std::move(result));
        return account_.results.back();
    }

    // The exact value of a result's formula on its operands, in counts.
    CountRatio ExactRatio(ResultField field) const {
        const auto c = [&](std::string_view name) -> ExactInt { return Value(name).count(); };
        constexpr ExactInt kMillion = 1000000;  // ÷100 for the percent, ÷10^4 for the count's scale
        CountRatio r{0, 1};
        switch (field) {
            case kNpr:
                r = {c("np") * c("pribil"), kMillion};
                break;
            case kMbr:
                r = {c("mb") * c("pribil"), kMillion};
                break;
            case kSnds:
                r = {c("x") * c("nds"), c("nds") + steps::kHundredPercent};
                break;
            case kInp:
                r = {c("inr") * kMillion, c("pribil")};
                break;
            case kC1r:
                r = {c("esv") * c("c1p"), c("s")};
                break;
            case kC2r:
                r = {c("esv") * c("c2p"), c("s")};
                break;
            default:
                r = {0, 1};
                break;
        }
        if (r.denominator < 0) r = {-r.numerator, -r.denominator};
        return r;
    }

    // Each name is recorded once, when its step is taken.
    std::optional<Amount> Find(std::string_view name) const {
        for (const auto& [recorded, value] : values_)
            if (recorded == name) return value;
        return std::nullopt;
    }

    Amount Value(std::string_view name) const { return Find(name).value_or(Amount()); }

    std::string Captions(std::string_view pattern) const {
        return Expand(pattern, [](std::string_view n) { return std::string(CaptionOf(n).first); });
    }

    // The pattern with each operand's figure; for a step not reached, its name stays.
    std::string Figures(std::string_view pattern) const {
        return Expand(pattern, [&](std::string_view n) {
            const std::optional<Amount> value = Find(n);
            return value ? AmountToDisplayText(*value) : std::string(CaptionOf(n).first);
        });
    }

    Account& account_;
    std::string_view step_;
    std::vector<std::pair<std::string_view, Amount>> values_;
};

}  // namespace

const AccountResult* Account::Result(ResultField field) const {
    for (const AccountResult& r : results)
        if (r.field == field) return &r;
    return nullptr;
}

std::optional<AccountFigure> Account::Figure(std::string_view name) const {
    const auto [caption, unit] = CaptionOf(name);
    for (const AccountInput& input : inputs)
        if (kInputFields[input.field].name == name)
            return AccountFigure{caption, unit, input.value};
    for (const AccountIntermediate& i : intermediates)
        if (i.name == name) return AccountFigure{caption, unit, i.value};
    for (const AccountResult& r : results)
        if (kResultFields[r.field].name == name) return AccountFigure{caption, unit, r.value};
    return std::nullopt;
}

Account MakeAccount(const InputTexts& texts) {
    Account account;
    account.format = WorkingFormatName(ActiveWorkingFormat());
    InWorkingFormat([&]<class E>() {
        AccountRecorder recorder(account);
        try {
            steps::Run<E>(texts, recorder);
            recorder.Succeeded();
        } catch (const Exception& error) {
            recorder.Failed(error);
        }
    });
    return account;
}

}  // namespace vomb
