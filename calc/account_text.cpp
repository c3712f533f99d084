// The account as Russian text: what vomb-calc --explain prints and the window's account shows.
#include <algorithm>
#include <string>
#include <string_view>

#include "calc/account.h"
#include "calc/errors.h"
#include "calc/fields.h"

namespace vomb {

namespace {

// Sets a detail line apart from the heading above it. Headings of results, intermediates and
// sections start at the margin.
constexpr std::string_view kIndent = "  ";

// Copies the first view into an owned string and appends the second, so that callers can go on
// with + and a further string or literal, which two string_views do not offer.
std::string Joined(std::string_view a, std::string_view b) {
    std::string text(a);
    return text.append(b);
}

// "НП (npr), р." — the caption, the name that tells equal captions apart, and the unit.
std::string Heading(const FieldInfo& field) {
    return Joined(field.caption, " (") + std::string(field.name) + "), " + std::string(field.unit);
}


// Gives the size of a difference without its sign: −1 becomes "1 коп.". The direction is read from
// the two amounts printed nearby.
std::string Kopecks(std::int64_t kopecks) {
    const std::int64_t magnitude = kopecks < 0 ? -kopecks : kopecks;
    return std::to_string(magnitude) + " коп.";
}

// "где Прибыль (pribil) — 1000000,00 р., НП (np) — 24,00 %": which field each caption of a
// formula stands for, since a caption can name a rate and a sum alike.
std::string Legend(const Account& account, const std::vector<std::string_view>& operands) {
    std::string legend = "где ";
    std::vector<std::string_view> seen;
    for (const std::string_view name : operands) {
        // A formula may use an operand twice, as НДС in X × НДС ÷ (НДС + 100). It is explained
        // once, where it first occurs.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        const std::optional<AccountFigure> figure = account.Figure(name);
        if (!figure) continue;
        if (seen.size() > 1) legend += ", ";
        legend += std::string(figure->caption) + " (" + std::string(name) + ") — " +
                  AmountToDisplayText(figure->value) + " " + std::string(figure->unit);
    }
    return legend;
}

// Needs `r.rounding` to hold a value, since it is dereferenced unchecked; WriteAccountText tests
// it first. The lines follow the two roundings in order and end with the single rounding they are
// compared with.
void WriteRounding(const AccountResult& r, std::vector<std::string>& out) {
    const DoubleRounding& d = *r.rounding;
    const std::string unit(kResultFields[r.field].unit);
    out.push_back(Joined(kIndent, "рабочее значение (80 бит), точно: ") + d.working + " " + unit);
    out.push_back(Joined(kIndent, "точное значение формулы: ") + d.exact + " " + unit);
    // The count is written with all four decimals, so 12,345 appears as 12,3450 and the precision
    // of this stage stays visible.
    out.push_back(
        Joined(kIndent, "1-е округление, до 0,0001 (к чётному): ") + AmountToCountText(d.count) +
        (d.halfway_count ? " — рабочее значение лежало ровно посередине и ушло к чётному" : ""));
    // `r.value` is the outcome of this second stage. On a tie the even kopeck wins: 0,1250 gives
    // 0,12 and 0,1350 gives 0,14.
    out.push_back(
        Joined(kIndent, "2-е округление, до 0,01 (к чётному): ") + AmountToDisplayText(r.value) +
        (d.halfway_kopecks ? " — значение лежало ровно посередине и ушло к чётному" : ""));
    std::string plain = Joined(kIndent,
                               "однократное округление точного значения до 0,01 "
                               "(половина от нуля, как ROUND(…;2)): ") +
                        AmountToDisplayText(d.plain);
    switch (r.departure) {
        case Departure::kNone:
            out.push_back(plain + " — совпадает");
            break;
        // An exact 0,01496, for example, becomes the count 0,0150 and then 0,02, while one
        // rounding gives 0,01. The tie at 0,0150 is not the cause, as half away from zero would
        // also take it to 0,02.
        case Departure::kCount:
            out.push_back(plain + " — отличается на " + Kopecks(r.departure_kopecks));
            out.push_back(
                Joined(kIndent, "отличие возникло на 1-м округлении: ") +
                (d.halfway_count
                     ? "рабочее значение " + d.working + " лежало посередине и ушло к чётному " +
                           AmountToCountText(d.count)
                     : "рабочее значение " + d.working + " округлено до " + AmountToCountText(d.count)) +
                ", а " + AmountToCountText(d.count) + " даёт " + AmountToDisplayText(r.value));
            break;
        // Here the count itself is the tie: 0,1250 goes to the even 0,12, half away from zero
        // gives 0,13, and the line reports 1 коп.
        case Departure::kKopecks:
            out.push_back(plain + " — отличается на " + Kopecks(r.departure_kopecks));
            out.push_back(Joined(kIndent, "отличие возникло на 2-м округлении: ") +
                          AmountToCountText(d.count) +
                          " лежит посередине между копейками и ушло к чётному " +
                          AmountToDisplayText(r.value) + ", а половина от нуля даёт " +
                          AmountToDisplayText(d.plain));
            break;
    }
}

}  // namespace

// Builds the lines in one pass: the heading and format, the inputs, a block for each intermediate
// or result in step order, then either the checks or the error. A failed account therefore still
// shows the steps recorded for it.
AccountText WriteAccountText(const Account& account) {
    AccountText text;
    std::vector<std::string>& out = text.lines;
    out.emplace_back("Как получены результаты");
    out.push_back(Joined("Рабочий формат: ", account.format) +
                  " (80-битный, каждое действие округляется к ближайшему, половина — к чётному)");

    // The inputs together, in the order they were read (the two rates are read only when their
    // results' steps come, which decides which error a run with two faults reports).
    out.emplace_back();
    out.emplace_back("Исходные данные");
    // Shows the parsed value, not the text as typed, so 1234,5 appears as 1234,50.
    for (const AccountInput& input : account.inputs) {
        out.push_back(Joined(kIndent, Heading(kInputFields[input.field])) + ": " +
                      AmountToDisplayText(input.value));
    }

    for (const AccountStep& step : account.steps) {
        // The kind decides which vector `step.index` points into, so the two must always be read
        // together.
        switch (step.kind) {
            // Already listed above with the other inputs.
            case AccountStep::Kind::kInput:
                break;
            case AccountStep::Kind::kIntermediate: {
                const AccountIntermediate& i = account.intermediates[step.index];
                out.emplace_back();
                out.push_back(Joined(i.caption, " (промежуточное значение), ") +
                              std::string(i.unit) + ": " + AmountToDisplayText(i.value));
                out.push_back(Joined(kIndent, i.formula));
                out.push_back(Joined(kIndent, "= ") + i.figures);
                break;
            }
            case AccountStep::Kind::kResult: {
                const AccountResult& r = account.results[step.index];
                out.emplace_back();
                // Taken after the blank separator and before the heading is added, so the size is
                // the zero-based index of the heading line. Results without a step keep an empty
                // entry.
                text.result_lines[r.field] = out.size();
                out.push_back(Heading(kResultFields[r.field]) + ": " +
                              AmountToDisplayText(r.value));
                out.push_back(Joined(kIndent, r.formula));
                out.push_back(Joined(kIndent, "= ") + r.figures);
                out.push_back(Joined(kIndent, Legend(account, r.operands)));
                // A result that is zero by rule gets neither the rounding lines nor the "exact"
                // remark, because no formula value was rounded or kept for it.
                if (r.rounding) {
                    WriteRounding(r, out);
                } else if (!r.zero_by_rule) {
                    out.push_back(Joined(kIndent, "точно, без округления"));
                }
                break;
            }
        }
    }

    if (account.Succeeded()) {
        out.emplace_back();
        out.emplace_back("Проверки");
        // A check that does not hold is only marked in the text; the remaining checks are still
        // written.
        for (const AccountCheck& check : account.checks) {
            out.push_back(Joined(kIndent, check.formula));
            out.push_back(Joined(kIndent, check.figures) +
                          (check.holds ? " — верно" : " — НЕВЕРНО"));
        }
    } else {
        out.emplace_back();
        // `failed_step` and `error` are both dereferenced here, so an account with an error must
        // also name its failed step.
        out.push_back("Ошибка на шаге " + *account.failed_step + ":");
        // Empty when reading an input failed, since that step has no formula to show.
        if (!account.failed_formula.empty()) {
            out.push_back(Joined(kIndent, account.failed_formula));
            out.push_back(Joined(kIndent, "= ") + account.failed_figures);
        }
        // The stored message has no final stop, so "Floating point overflow" is printed here as
        // "Floating point overflow."
        out.push_back(Joined(kIndent, WithFinalStop(*account.error)));
        out.emplace_back("Расчёт прерван.");
    }
    return text;
}

}  // namespace vomb
