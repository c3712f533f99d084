// The account of a calculation: every step CalculateTaxes takes, in its order, with the figures it
// worked with, for a user who wants to see how each result was reached and why it may differ by a
// kopeck from a spreadsheet's ROUND(…;2). Made on request only, by the calculation itself run with
// a recorder, so its figures are the calculation's own, bit for bit, in either working format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/amount.h"
#include "calc/fields.h"

namespace vomb {

// The two stages of a result rounded twice (npr, mbr, snds, inp, c1r, c2r), and what a single
// rounding of the exact value would have given.
struct DoubleRounding {
    // The working value before the first rounding, in the result's unit (roubles or percent),
    // written out exactly: a binary fraction has a finite decimal expansion. "0,125009999…".
    std::string working;
    Amount count;  // after the first rounding: the nearest ten-thousandth, ties to even
    bool halfway_count =
        false;  // the working value lay exactly halfway between two ten-thousandths
    bool halfway_kopecks = false;  // the count lay exactly halfway between two kopecks
    // The exact value of the same formula on the same operands, rounded once to kopecks, half
    // away from zero: what a spreadsheet's ROUND(…;2) or a calculation by hand gives.
    Amount plain;
    // The exact value itself in the result's unit, written out: finite, or cut after 30
    // decimals with "…" added.
    std::string exact;
};

// Which stage of the rounding made a result differ from `plain`.
enum class Departure {
    kNone,     // the same kopecks
    kCount,    // the first stage: the working format or the rounding to a ten-thousandth
    kKopecks,  // the second stage: a count halfway between two kopecks went to the even one
};

struct AccountResult {
    ResultField field;
    Amount value;
    // The formula in the window's captions and the same with the operands' figures, e.g.
    // "Сумма НДС = X × НДС ÷ (НДС + 100)" and "126666,67 = 760000,00 × 20,00 ÷ (20,00 + 100)".
    std::string formula;
    std::string figures;
    // The names of the operands in the formula's order (input, result or "x"/"s" names).
    std::vector<std::string_view> operands;
    // For a result rounded twice that was computed; none for the exact results and for a result
    // that is 0 by rule (inp when the profit is not positive, c1r and c2r when S is not).
    std::optional<DoubleRounding> rounding;
    bool zero_by_rule = false;
    Departure departure = Departure::kNone;
    std::int64_t departure_kopecks = 0;  // value − plain, in kopecks
};

// X (pribil − npr) or S (c1p + c2p + c3p).
struct AccountIntermediate {
    std::string_view name;  // "x" or "s"
    std::string_view caption;
    std::string_view unit;
    Amount value;
    std::string formula;
    std::string figures;
};

// One of the identities the calculation keeps: npr + snds + nb = pribil, mbr + bmor = npr,
// c1r + c2r + c3r = esv.
struct AccountCheck {
    std::string identity;  // in names: "npr + snds + nb = pribil"
    std::string formula;   // in captions
    std::string figures;   // "240000,00 + 126666,67 + 633333,33 = 1000000,00"
    bool holds;
};

struct AccountInput {
    InputField field;
    std::string text;  // as the field held it
    Amount value;
};

// One step of the calculation, in the order it was taken.
struct AccountStep {
    enum class Kind { kInput, kIntermediate, kResult };
    Kind kind;
    std::size_t index;  // into inputs, intermediates or results
};

// A named figure of the account: an input, an intermediate or a result, with its caption.
struct AccountFigure {
    std::string_view caption;
    std::string_view unit;
    Amount value;
};

struct Account {
    std::vector<AccountInput> inputs;
    std::vector<AccountIntermediate> intermediates;
    std::vector<AccountResult> results;
    std::vector<AccountStep> steps;
    std::vector<AccountCheck> checks;  // on success only
    // When the calculation failed: the name of the input, result or intermediate whose step
    // failed, that step's formula with the figures it had (none for an input), and the error's
    // message (without the final "." that the error report adds).
    std::optional<std::string> failed_step;
    std::string failed_formula;
    std::string failed_figures;
    std::optional<std::string> error;
    // The working format the calculation ran in: "x87" or "portable".
    std::string_view format;

    bool Succeeded() const { return !error.has_value(); }
    // The result's record, when its step was reached.
    const AccountResult* Result(ResultField field) const;
    // The figure of an input, intermediate ("x", "s") or result by its name, when reached.
    std::optional<AccountFigure> Figure(std::string_view name) const;
};

// Runs the calculation on the eleven texts with a recorder. Never throws for a failed
// calculation: the account then ends at the failing step with its message.
Account MakeAccount(const InputTexts& texts);

// The account as Russian text with the window's captions, one line a string. Each result's
// block starts at the line given in `result_lines` (when its step was reached).
struct AccountText {
    std::vector<std::string> lines;
    std::array<std::optional<std::size_t>, kResultCount> result_lines{};
};
AccountText WriteAccountText(const Account& account);

}  // namespace vomb
