/*
 * Runs the tax calculation with a recorder attached and builds an account that explains it:
 * formulas in captions, the same formulas in figures, and how a result was rounded. The recorder's
 * Begin methods note the step under way, which Failed reports if an error ends the run; the other
 * step methods store the finished values. Later steps look their operands up by name among those
 * values, so steps must be recorded in the order they are calculated. MakeAccount drives the run
 * and closes it with the identity checks or the failure; Account's own methods then look up
 * entries by field or name.
 */
#include "calc/account.h"

#include <utility>

#include "calc/errors.h"
#include "calc/exact_text.h"
#include "calc/fields.h"
#include "calc/tax_steps.h"
#include "calc/working_format.h"

namespace vomb {

namespace {

// The identities the results keep, in the formulas' form.
constexpr steps::FormulaText kChecks[] = {
    "{npr} + {snds} + {nb} = {pribil}",
    "{mbr} + {bmor} = {npr}",
    "{c1r} + {c2r} + {c3r} = {esv}",
};

// What follows the " = " of a formula: its figures are the operands', not the result's.
std::string_view RightSide(std::string_view pattern) {
    // The pattern must contain " = ", since npos + 3 would wrap round to 2. From "{mbr} + {bmor} =
    // {npr}" this leaves "{npr}".
    return pattern.substr(pattern.find(" = ") + 3);
}

// The caption and unit of a name: X or S, an input, or a result.
std::pair<std::string_view, std::string_view> CaptionOf(std::string_view name) {
    for (const FieldInfo& f : kIntermediateFields)
        if (f.name == name) return {f.caption, f.unit};
    for (const FieldInfo& f : kInputFields)
        if (f.name == name) return {f.caption, f.unit};
    for (const FieldInfo& f : kResultFields)
        if (f.name == name) return {f.caption, f.unit};
    // An unknown name serves as its own caption, without a unit, so a formula still reads as text.
    return {name, ""};
}

// Replaces each {name} of `pattern` by what `write` gives for it; collects the names met.
template <class Write>
std::string Expand(std::string_view pattern, Write write,
                   std::vector<std::string_view>* names = nullptr) {
    std::string text;
    while (!pattern.empty()) {
        const std::size_t open = pattern.find('{');
        // With no brace left, open is npos and this appends the whole tail, so it must come before
        // the break.
        text.append(pattern.substr(0, open));
        if (open == std::string_view::npos) break;
        const std::size_t close = pattern.find('}', open);
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        text.append(write(name));
        // The collected names are views into the pattern's characters and last no longer than
        // those do.
        if (names != nullptr) names->push_back(name);
        // Each { needs its }: without one, close + 1 wraps to 0, the pattern never shortens and
        // the loop does not end.
        pattern.remove_prefix(close + 1);
    }
    return text;
}

// ---- The recorder -----------------------------------------------------------------------------

class AccountRecorder {
  public:
    explicit AccountRecorder(Account& account) : account_(account) {}

    void Begin(InputField field) {
        step_ = kInputFields[field].name;
        // Clearing the formula keeps Failed from reporting the previous step's formula for a bad
        // input.
        step_formula_ = nullptr;
    }
    void Begin(ResultField field) {
        step_ = kResultFields[field].name;
        step_formula_ = &steps::kResultFormulas[field].text;
    }
    void Begin(IntermediateField field) {
        step_ = kIntermediateFields[field].name;
        step_formula_ = &steps::kIntermediateFormulas[field].text;
    }

    void Input(InputField field, std::string_view text, Amount value) {
        values_.emplace_back(kInputFields[field].name, value);
        // The size before the append is the new entry's index, so the third input gets 2. The
        // steps list thus keeps one order across the separate lists of inputs, intermediates and
        // results.
        account_.steps.push_back({AccountStep::Kind::kInput, account_.inputs.size()});
        account_.inputs.push_back({field, std::string(text), value});
    }

    void Intermediate(IntermediateField field, Amount value) {
        const FieldInfo& info = kIntermediateFields[field];
        values_.emplace_back(info.name, value);
        const std::string_view formula = steps::kIntermediateFormulas[field].text.text();
        AccountIntermediate step{info.name, info.caption,      info.unit,
                                 value,     Captions(formula), Figures(RightSide(formula))};
        account_.steps.push_back({AccountStep::Kind::kIntermediate, account_.intermediates.size()});
        account_.intermediates.push_back(std::move(step));
    }

    void Exact(ResultField field, Amount value) { AddResult(field, value, false); }

    void ZeroByRule(ResultField field) { AddResult(field, Amount(), true); }

    // Compares the stored value, rounded first to a count and then to kopecks, with the exact
    // ratio rounded once. There are 100 counts to a kopeck. For example, exact 12349.6 rounds once
    // to 12300, but a count of 12350 stored as 12400 departs by 1 kopeck.
    template <class E, class ExactRatioOf>
    void RoundedTwice(ResultField field, E working, Amount count, Amount value,
                      ExactRatioOf exact_ratio_of) {
        const CountRatio exact = exact_ratio_of();
        // The reference points into the results vector, so nothing may be appended there before
        // the rounding is attached below.
        AccountResult& result = AddResult(field, value, false);
        const BinaryParts parts = Decompose(working);
        DoubleRounding rounding;
        rounding.working = ExactText(parts);
        rounding.count = count;
        rounding.halfway_count = IsHalfwayCount(parts);
        // The remainder takes the sign of the count: 12350 gives 50 and -12350 gives -50, so both
        // are tested.
        rounding.halfway_kopecks = count.count() % 100 == 50 || count.count() % 100 == -50;
        rounding.exact = RatioText(exact);
        // The exact value of a stored result always rounds into the range.
        rounding.plain = RoundOnceToKopecks(exact).value_or(value);
        result.departure_kopecks = (value.count() - rounding.plain.count()) / 100;
        if (result.departure_kopecks != 0) {
            // Rounding the count once more finds which rounding caused the departure. If it agrees
            // with the plain value, the step to kopecks did; otherwise the count had already
            // moved.
            const std::optional<Amount> count_once = RoundOnceToKopecks({count.count(), 1});
            result.departure =
                count_once == rounding.plain ? Departure::kKopecks : Departure::kCount;
        }
        result.rounding = std::move(rounding);
    }

    // The step that an error ended, with the figures it had.
    void Failed(const Exception& error) {
        // Steps recorded before the error stay in the account.
        account_.failed_step = std::string(step_);
        account_.error = error.Message();
        if (step_formula_ != nullptr) {
            account_.failed_formula = Captions(step_formula_->text());
            account_.failed_figures = Figures(RightSide(step_formula_->text()));
        }
    }

    void Succeeded() {
        for (const steps::FormulaText& check_text : kChecks) {
            const std::string_view check = check_text.text();
            // Each identity holds by the calculation's construction; it is checked all the same.
            ExactInt left = 0;
            std::vector<std::string_view> names;
            Expand(
                check, [](std::string_view) { return std::string(); }, &names);
            // The last name is the right side, so the rest are summed and compared with it; this
            // suits only identities that are plain sums. For "{mbr} + {bmor} = {npr}", mbr and
            // bmor are added and npr is the total.
            for (std::size_t i = 0; i + 1 < names.size(); ++i) left += Value(names[i]).count();
            account_.checks.push_back(
                {Expand(check, [](std::string_view n) { return std::string(n); }), Captions(check),
                 Figures(check), left == Value(names.back()).count()});
        }
    }

  private:
    AccountResult& AddResult(ResultField field, Amount value, bool zero_by_rule) {
        values_.emplace_back(kResultFields[field].name, value);
        const steps::Formula& formula = steps::kResultFormulas[field];
        const std::string_view pattern =
            zero_by_rule ? formula.zero_text.text() : formula.text.text();
        AccountResult result{field, value, Captions(pattern), "", {}, std::nullopt, zero_by_rule};
        // One pass writes the figures and fills the operand names, from the right side only, so
        // the result is not listed as its own operand.
        result.figures = Expand(
            RightSide(pattern), [&](std::string_view n) { return AmountToDisplayText(Value(n)); },
            &result.operands);
        account_.steps.push_back({AccountStep::Kind::kResult, account_.results.size()});
        account_.results.push_back(std::move(result));
        return account_.results.back();
    }

    // Each name is recorded once, when its step is taken.
    std::optional<Amount> Find(std::string_view name) const {
        for (const auto& [recorded, value] : values_)
            if (recorded == name) return value;
        return std::nullopt;
    }

    // An unrecorded name reads as zero here; Figures calls Find instead, to tell a missing value
    // from a real zero.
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
    const steps::FormulaText* step_formula_ = nullptr;  // none for an input
    std::vector<std::pair<std::string_view, Amount>> values_;
};

}  // namespace

// Null if the run ended before this result. The pointer is into the account and lasts only while
// its results stay unchanged.
const AccountResult* Account::Result(ResultField field) const {
    for (const AccountResult& r : results)
        if (r.field == field) return &r;
    return nullptr;
}

// Empty for a name without a recorded value, even if it has a caption.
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
    // Set before the run, so a failed account names its format too.
    account.format = WorkingFormatName(ActiveWorkingFormat());
    InWorkingFormat([&]<class E>() {
        AccountRecorder recorder(account);
        try {
            steps::Run<E>(texts, recorder);
            recorder.Succeeded();
        } catch (const Exception& error) {
            // A calculation error becomes part of the account and does not reach the caller;
            // exceptions of other types pass through.
            recorder.Failed(error);
        }
    });
    return account;
}

}  // namespace vomb
