// The account of a calculation: its figures against known cases, its values against
// CalculateTaxes, its failures at the step that failed, and the same account in both working
// formats the build carries.
#include "calc/account.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "calc/errors.h"
#include "calc/fields.h"
#include "calc/taxes.h"
#include "calc/working_format.h"

namespace vomb {
namespace {

// A 128-bit integer for sums of amount counts: two or three 64-bit counts added in it cannot
// overflow, so an identity is tested on its true sum. The __extension__ mark keeps pedantic builds
// from warning about the non-standard type.
__extension__ using Wide = __int128;

// Builds a full set of input texts from the few that matter to a case. The other fields hold
// "0,00", a readable zero, so a case fails or rounds because of what it names. If a field is given
// twice, the later text wins.
InputTexts Texts(std::initializer_list<std::pair<InputField, const char*>> given) {
    InputTexts texts;
    texts.fill("0,00");
    for (const auto& [field, text] : given) texts[field] = text;
    return texts;
}

std::string_view Name(ResultField field) {
    return kResultFields[field].name;
}

// Turns a stage into a word, so that a failed comparison prints "count" or "kopecks" and not a
// bare number. There is no default branch, which lets the compiler warn about an enumerator left
// out; "?" is reached for a value outside the three.
std::string_view StageName(Departure d) {
    switch (d) {
        case Departure::kNone:
            return "none";
        case Departure::kCount:
            return "count";
        case Departure::kKopecks:
            return "kopecks";
    }
    return "?";
}

// Every field of an account but its format, one "path=value" line each: two accounts that agree
// on these lines agree field for field.
std::vector<std::string> Fields(const Account& a) {
    std::vector<std::string> out;
    // Paths carry the index of their element, so a line that differs between two accounts tells
    // which entry and which member it came from.
    const auto add = [&](const std::string& path, const std::string& value) {
        out.push_back(path + "=" + value);
    };
    for (std::size_t i = 0; i < a.inputs.size(); ++i) {
        const std::string p = "inputs[" + std::to_string(i) + "].";
        add(p + "field", std::string(kInputFields[a.inputs[i].field].name));
        add(p + "text", a.inputs[i].text);
        // Amounts go in as raw counts, not as display text, so a difference smaller than a kopeck
        // still shows.
        add(p + "value", std::to_string(a.inputs[i].value.count()));
    }
    for (std::size_t i = 0; i < a.intermediates.size(); ++i) {
        const AccountIntermediate& m = a.intermediates[i];
        const std::string p = "intermediates[" + std::to_string(i) + "].";
        add(p + "name", std::string(m.name));
        add(p + "caption", std::string(m.caption));
        add(p + "unit", std::string(m.unit));
        add(p + "value", std::to_string(m.value.count()));
        add(p + "formula", m.formula);
        add(p + "figures", m.figures);
    }
    for (std::size_t i = 0; i < a.results.size(); ++i) {
        const AccountResult& r = a.results[i];
        const std::string p = "results[" + std::to_string(i) + "].";
        add(p + "field", std::string(Name(r.field)));
        add(p + "value", std::to_string(r.value.count()));
        add(p + "formula", r.formula);
        add(p + "figures", r.figures);
        std::string operands;
        // The space after an operand keeps the boundaries visible: "ab", "c" and "a", "bc" give
        // different lines. The order of the operands counts too.
        for (const std::string_view o : r.operands) operands.append(o).append(" ");
        add(p + "operands", operands);
        add(p + "zero_by_rule", std::to_string(r.zero_by_rule));
        add(p + "departure", std::string(StageName(r.departure)));
        add(p + "departure_kopecks", std::to_string(r.departure_kopecks));
        add(p + "rounding", r.rounding ? "yes" : "no");
        // The members of the rounding can be read only when it is present; the yes/no line above
        // records its absence.
        if (r.rounding) {
            add(p + "working", r.rounding->working);
            add(p + "count", std::to_string(r.rounding->count.count()));
            add(p + "halfway_count", std::to_string(r.rounding->halfway_count));
            add(p + "halfway_kopecks", std::to_string(r.rounding->halfway_kopecks));
            add(p + "plain", std::to_string(r.rounding->plain.count()));
            add(p + "exact", r.rounding->exact);
        }
    }
    for (std::size_t i = 0; i < a.steps.size(); ++i) {
        // A step is written as the number of its kind and its index, so both the order of the
        // steps and what they point to are compared.
        add("steps[" + std::to_string(i) + "]", std::to_string(static_cast<int>(a.steps[i].kind)) +
                                                    "/" + std::to_string(a.steps[i].index));
    }
    for (std::size_t i = 0; i < a.checks.size(); ++i) {
        const std::string p = "checks[" + std::to_string(i) + "].";
        add(p + "identity", a.checks[i].identity);
        add(p + "formula", a.checks[i].formula);
        add(p + "figures", a.checks[i].figures);
        add(p + "holds", std::to_string(a.checks[i].holds));
    }
    // An absent step or error becomes "-", so a successful account also gives these lines and
    // cannot match a failed one.
    add("failed_step", a.failed_step.value_or("-"));
    add("failed_formula", a.failed_formula);
    add("failed_figures", a.failed_figures);
    add("error", a.error.value_or("-"));
    return out;
}

// The account of `texts` in the active format, after checking that the portable format, forced
// as where the x87 check fails, gives the same account and the same text apart from the format's
// name. In a build with one format both runs are portable.
Account BothFormats(const InputTexts& texts, const std::string& what) {
    // MakeAccount takes no format argument: it works in the one decided last. The portable run
    // therefore comes first and the active format is decided after it, which leaves the active
    // format in force for whatever the caller calculates next.
    DecideWorkingFormat(false);
    const Account portable = MakeAccount(texts);
    DecideWorkingFormat(X87KeepsFullPrecision());
    Account active = MakeAccount(texts);
    // Shows that forcing the format took effect; otherwise the comparison below could compare a
    // format with itself.
    EXPECT_EQ(portable.format, "portable") << what;
    EXPECT_EQ(Fields(active), Fields(portable))
        << what << ": " << active.format << " against portable";
    std::vector<std::string> active_lines = WriteAccountText(active).lines;
    std::vector<std::string> portable_lines = WriteAccountText(portable).lines;
    // Line 1 names the format.
    if (active_lines.size() > 1 && portable_lines.size() > 1) {
        // The line at index 1 is dropped from both texts so that the rest must match exactly. The
        // size check above is needed because erasing at the end of a one-line vector is undefined.
        active_lines.erase(active_lines.begin() + 1);
        portable_lines.erase(portable_lines.begin() + 1);
    }
    EXPECT_EQ(active_lines, portable_lines) << what;
    return active;
}

// ---- The two roundings --------------------------------------------------------------------------

struct RoundingCase {
    // One input set with the outcome expected for a single result. The working value is rounded to
    // a count of ten-thousandths and that count to kopecks, giving `value`; `plain` is the working
    // value rounded once, straight to kopecks. The two may differ by a kopeck, and `stage` names
    // the rounding held responsible.
    const char* what = "";
    InputTexts texts{};
    ResultField field = kNpr;
    const char* working = "";  // in the result's unit, written out exactly
    const char* count = "";    // the count as AmountToText writes it
    const char* value = "";
    const char* plain = "";
    // Signed, in kopecks: 0,12 against a plain 0,13 is -1, and for the negative twin -0,12 against
    // -0,13 is 1.
    std::int64_t difference_kopecks = 0;  // value − plain
    Departure stage = Departure::kNone;
    // These two flags mark exact ties: the working value halfway between two counts, and the count
    // halfway between two kopecks. A value a hair above the middle does not set the first one.
    bool halfway_count = false;
    bool halfway_kopecks = false;
};

// The working values were worked out apart from the code, in exact fractions: the operations of
// the formula rounded to a 64-bit significand in turn, the result written in decimal.
std::vector<RoundingCase> RoundingCases() {
    // Ties go to the even neighbour. 1 % of 1,495 is 0,01495, or 149,5 counts: the tie goes to
    // 150, and 0,0150 is a tie again that goes to 0,02, while one rounding gives 0,01. In the
    // first case 0,12500999… becomes 0,1250, whose tie goes down to 0,12, though the working value
    // itself lies above the middle and rounds once to 0,13.
    return {
        {"2,7 % of 4,63: the count ends in 50, the even kopeck is below",
         Texts({{kPribil, "4,63"}, {kNp, "2,7"}}), kNpr,
         "0,125009999999999999997779553950749686919152736663818359375", "0,125", "0,12", "0,13", -1,
         Departure::kKopecks, false, true},
        {"the same below zero", Texts({{kPribil, "4,63"}, {kNp, "-2,7"}}), kNpr,
         "-0,125009999999999999997779553950749686919152736663818359375", "-0,125", "-0,12", "-0,13",
         1, Departure::kKopecks, false, true},
        {"13,5 % of 100,63: a tie at the count, then at the kopecks",
         Texts({{kPribil, "100,63"}, {kNp, "13,5"}}), kNpr, "13,58505", "13,585", "13,58", "13,59",
         -1, Departure::kKopecks, true, true},
        {"0,01 % of 0,5: a tie at the count that goes to zero",
         Texts({{kPribil, "0,5"}, {kNp, "0,01"}}), kNpr, "0,00005", "0", "0,00", "0,00", 0,
         Departure::kNone, true, false},
        {"1 % of 1,495: the tie at the count goes up to a kopecks tie, which goes up again",
         Texts({{kPribil, "1,495"}, {kNp, "1"}}), kNpr, "0,01495", "0,015", "0,02", "0,01", 1,
         Departure::kCount, true, true},
        {"the local rate", Texts({{kPribil, "4,63"}, {kNp, "24"}, {kMb, "2,7"}}), kMbr,
         "0,125009999999999999997779553950749686919152736663818359375", "0,125", "0,12", "0,13", -1,
         Departure::kKopecks, false, true},
        {"VAT of 1000,35 at 20 %: exactly 166,725", Texts({{kPribil, "1000,35"}, {kNds, "20"}}),
         kSnds, "166,725", "166,725", "166,72", "166,73", -1, Departure::kKopecks, false, true},
        {"an exact tie at the count that the binary quotient misses",
         Texts({{kPribil, "20000"}, {kScpf, "1,01"}}), kInp,
         "0,00505000000000000000034694469519536141888238489627838134765625", "0,0051", "0,01",
         "0,01", 0, Departure::kNone, false, false},
        {"thirds", Texts({{kEsv, "100"}, {kC1p, "1"}, {kC2p, "1"}, {kC3p, "1"}}), kC2r,
         "33,3333333333333333342807236476801335811614990234375", "33,3333", "33,33", "33,33", 0,
         Departure::kNone, false, false},
    };
}

// Runs the table through both formats and compares the rounding record member by member. The
// ASSERT lines guard the pointer and the optional that are dereferenced after them; a failure
// there ends the whole test, not just the case.
TEST(Account, RoundsTwiceAndSaysWhereItDepartsFromOneRounding) {
    for (const RoundingCase& c : RoundingCases()) {
        const Account account = BothFormats(c.texts, c.what);
        ASSERT_TRUE(account.Succeeded()) << c.what;
        const AccountResult* r = account.Result(c.field);
        ASSERT_NE(r, nullptr) << c.what;
        ASSERT_TRUE(r->rounding.has_value()) << c.what;
        const DoubleRounding& d = *r->rounding;
        // Compared as text, to the last digit, so a working value that is off by one unit in its
        // significand fails even when both roundings hide it.
        EXPECT_EQ(d.working, c.working) << c.what;
        EXPECT_EQ(AmountToText(d.count), c.count) << c.what;
        EXPECT_EQ(d.halfway_count, c.halfway_count) << c.what;
        EXPECT_EQ(d.halfway_kopecks, c.halfway_kopecks) << c.what;
        EXPECT_EQ(AmountToDisplayText(r->value), c.value) << c.what;
        EXPECT_EQ(AmountToDisplayText(d.plain), c.plain) << c.what;
        EXPECT_EQ(r->departure_kopecks, c.difference_kopecks) << c.what;
        EXPECT_EQ(StageName(r->departure), StageName(c.stage)) << c.what;
        EXPECT_FALSE(r->zero_by_rule) << c.what;
        // The account's value is the calculation's own.
        EXPECT_EQ(r->value, CalculateTaxes(c.texts)[c.field]) << c.what;
    }
}

// Only the six quotients round; a quotient whose divisor is not positive is 0 by rule and has
// no rounding either.
TEST(Account, OnlyComputedQuotientsHaveARoundingRecord) {
    // The inputs that can form a divisor are positive here, so the six quotients are computed and
    // none falls back to zero.
    const Account typical = BothFormats(Texts({{kPribil, "1000000"},
                                               {kNp, "24"},
                                               {kMb, "2"},
                                               {kNds, "20"},
                                               {kEsv, "20000"},
                                               {kC1p, "28"},
                                               {kC2p, "4"},
                                               {kC3p, "3,6"}}),
                                        "typical");
    // A profit of -5 and weights of 1, -1 and 0, which add up to 0, leave inp, c1r and c2r without
    // a positive divisor. The other three quotients are still computed.
    const Account by_rule =
        BothFormats(Texts({{kPribil, "-5"}, {kEsv, "100"}, {kC1p, "1"}, {kC2p, "-1"}}),
                    "profit and weights not positive");
    ASSERT_TRUE(typical.Succeeded());
    ASSERT_TRUE(by_rule.Succeeded());
    for (std::size_t f = 0; f < kResultCount; ++f) {
        const auto field = static_cast<ResultField>(f);
        const bool quotient = field == kNpr || field == kMbr || field == kSnds || field == kInp ||
                              field == kC1r || field == kC2r;
        ASSERT_NE(typical.Result(field), nullptr);
        EXPECT_EQ(typical.Result(field)->rounding.has_value(), quotient) << Name(field);
        EXPECT_FALSE(typical.Result(field)->zero_by_rule) << Name(field);
        // The quotients that by_rule sets to zero. npr is zero there as well, its rate being 0,00,
        // yet it keeps a rounding record: the rule is told by the flag and the missing record, not
        // by the value.
        const bool zero = field == kInp || field == kC1r || field == kC2r;
        const AccountResult* r = by_rule.Result(field);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->zero_by_rule, zero) << Name(field);
        EXPECT_EQ(r->rounding.has_value(), quotient && !zero) << Name(field);
        if (zero) {
            EXPECT_EQ(r->value, Amount()) << Name(field);
            EXPECT_EQ(r->departure, Departure::kNone) << Name(field);
        }
    }
    // c3r is what the other two shares leave of esv: with c1r and c2r both 0, the whole 100,00
    // falls to it.
    EXPECT_EQ(AmountToDisplayText(by_rule.Result(kC3r)->value), "100,00");
}

// ---- The examples of the calculation -------------------------------------------------------

struct Example {
    // One row of the fixture table: a name, the input texts in the order of InputField, then the
    // expected columns. Those are either the display texts of the results in the order of
    // ResultField, or "error" followed by the message.
    std::string name;
    std::array<std::string, kInputCount> inputs;
    std::vector<std::string> expected;

    // Inside this struct the name hides the free function Texts. No field gets a default here,
    // since a row supplies all the inputs.
    InputTexts Texts() const {
        InputTexts texts;
        for (std::size_t i = 0; i < kInputCount; ++i) texts[i] = inputs[i];
        return texts;
    }
};

// Reads the tab-separated examples, skipping blank lines and those that start with '#'. A file
// that cannot be opened gives an empty list and no error, so the caller has to check the size.
std::vector<Example> LoadExamples() {
    std::ifstream file(VOMB_FIXTURES_DIR "/tax_examples.tsv");
    std::vector<Example> examples;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        // getline yields nothing after a final tab, so an empty last column is dropped from the
        // row.
        for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
        Example e;
        e.name = fields.at(0);
        // at() throws on a row with too few columns, which also guarantees that the iterator range
        // taken below starts inside the vector or at its end.
        for (std::size_t i = 0; i < kInputCount; ++i) e.inputs[i] = fields.at(1 + i);
        e.expected.assign(fields.begin() + 1 + kInputCount, fields.end());
        examples.push_back(e);
    }
    return examples;
}

// The step at which each failing example stops.
std::map<std::string, std::string> FailedSteps() {
    // Keyed by the example's name exactly as the fixture file spells it. A failing example added
    // there needs an entry here, or the test stops at it and prints the step it failed at. A step
    // is named after a result or after the input whose text was refused.
    return {
        {"profit tax out of range", "npr"},
        {"profit tax out of range before a bad mb", "npr"},
        {"VAT of -100 % divides by zero", "snds"},
        {"VAT of -100 % on zero profit", "snds"},
        {"VAT of -100 % with nothing left after profit tax", "snds"},
        {"a text that is no amount", "vicheti"},
        {"the first bad text is named", "pribil"},
    };
}

// Widens before the caller adds, so the sum itself is done in 128 bits. The result is dereferenced
// unchecked: call this only for a field the account has reached.
Wide ValueOf(const Account& a, ResultField field) {
    return a.Result(field)->value.count();
}

TEST(Account, GivesTheExamplesResultsAndKeepsTheIdentities) {
    const std::vector<Example> examples = LoadExamples();
    // Without this an unreadable fixture file would leave the loop empty and the test would pass
    // having checked nothing.
    ASSERT_GT(examples.size(), 20u);
    for (const Example& e : examples) {
        const InputTexts texts = e.Texts();
        const Account account = BothFormats(texts, e.name);
        const std::map<std::string, std::string> failed_steps = FailedSteps();
        if (e.expected.at(0) == "error") {
            ASSERT_FALSE(account.Succeeded()) << e.name;
            EXPECT_EQ(*account.error, e.expected.at(1)) << e.name;
            ASSERT_TRUE(failed_steps.contains(e.name))
                << e.name << " fails at step " << *account.failed_step;
            EXPECT_EQ(*account.failed_step, failed_steps.at(e.name)) << e.name;
            // The identities need the complete results, so a failed account carries no checks and
            // the rest of the loop body does not apply to it.
            EXPECT_TRUE(account.checks.empty()) << e.name;
            continue;
        }
        ASSERT_TRUE(account.Succeeded()) << e.name << ": " << account.error.value_or("");
        const TaxResults results = CalculateTaxes(texts);
        ASSERT_EQ(account.results.size(), kResultCount) << e.name;
        for (std::size_t f = 0; f < kResultCount; ++f) {
            const auto field = static_cast<ResultField>(f);
            // Each result is tested twice: as display text against the fixture, then as an exact
            // amount against CalculateTaxes, which catches differences the display text would
            // hide.
            EXPECT_EQ(AmountToDisplayText(account.Result(field)->value), e.expected.at(f))
                << e.name << " " << Name(field);
            EXPECT_EQ(account.Result(field)->value, results[f]) << e.name << " " << Name(field);
        }
        const Wide pribil = account.Figure("pribil")->value.count();
        // The identities are recomputed here from the counts and must hold exactly, not to the
        // nearest kopeck. For a profit of 1000,35 with VAT at 20 % and no profit tax, 0 + 166,72 +
        // 833,63 gives 1000,35 back.
        EXPECT_EQ(ValueOf(account, kNpr) + ValueOf(account, kSnds) + ValueOf(account, kNb), pribil)
            << e.name;
        EXPECT_EQ(ValueOf(account, kMbr) + ValueOf(account, kBmor), ValueOf(account, kNpr))
            << e.name;
        EXPECT_EQ(ValueOf(account, kC1r) + ValueOf(account, kC2r) + ValueOf(account, kC3r),
                  Wide{account.Figure("esv")->value.count()})
            << e.name;
        // The three identities are read by index below, so their number is asserted first. The
        // loop trusts the account's own verdict, which the sums above have tested independently.
        ASSERT_EQ(account.checks.size(), 3u) << e.name;
        for (const AccountCheck& check : account.checks)
            EXPECT_TRUE(check.holds) << e.name << " " << check.identity;
        EXPECT_EQ(account.checks[0].identity, "npr + snds + nb = pribil");
        EXPECT_EQ(account.checks[1].identity, "mbr + bmor = npr");
        EXPECT_EQ(account.checks[2].identity, "c1r + c2r + c3r = esv");
    }
}

// ---- Failures and the text ---------------------------------------------------------------------

struct FailureCase {
    // An input set that must stop the calculation, with the step and message expected and the
    // number of results finished before it.
    const char* what = "";
    InputTexts texts{};
    const char* step = "";
    const char* message = "";  // as the text's last line but one shows it
    std::size_t results_reached = 0;
};

std::vector<FailureCase> Failures() {
    // With nds at -100 the divisor -100 + 100 is 0: a profit of 100 divides a nonzero number by
    // zero, while a profit of 0 gives 0 ÷ 0, an invalid operation with another message. In the
    // range case 200 % of 500000000000000 is 10^15, or 10^19 counts, beyond the 9,22 × 10^18 a
    // signed 64-bit count holds, though the profit itself still fits. "1.5" is refused for its
    // point, as amounts use a comma.
    return {
        {"nds -100 % of a profit of 100", Texts({{kPribil, "100"}, {kNds, "-100"}}), "snds",
         "Floating point division by zero.", 4},
        {"nds -100 % of no profit", Texts({{kPribil, "0"}, {kNds, "-100"}}), "snds",
         "Invalid floating point operation.", 4},
        {"a profit tax of 200 % beyond the range",
         Texts({{kPribil, "500000000000000"}, {kNp, "200"}}), "npr",
         "Invalid floating point operation.", 0},
        {"a text in vicheti that is no amount", Texts({{kVicheti, "12;5"}}), "vicheti",
         "'12;5' is not a valid floating point value.", 0},
        {"bad texts in pribil and np: the first is named", Texts({{kPribil, "1.5"}, {kNp, "x"}}),
         "pribil", "'1.5' is not a valid floating point value.", 0},
    };
}

// Checks a failure in the account and in its text: the account keeps the results reached before
// the step, and the text ends with the indented message and the closing line.
TEST(Account, EndsAtTheFailingStepWithTheMessage) {
    const std::vector<FailureCase> failures = Failures();
    for (const FailureCase& c : failures) {
        const Account account = BothFormats(c.texts, c.what);
        ASSERT_FALSE(account.Succeeded()) << c.what;
        EXPECT_EQ(*account.failed_step, c.step) << c.what;
        EXPECT_EQ(account.results.size(), c.results_reached) << c.what;
        EXPECT_TRUE(account.checks.empty()) << c.what;
        const AccountText text = WriteAccountText(account);
        // Guards the index size() - 2 used below.
        ASSERT_GE(text.lines.size(), 3u) << c.what;
        EXPECT_EQ(text.lines[text.lines.size() - 2], std::string("  ") + c.message) << c.what;
        EXPECT_EQ(text.lines.back(), "Расчёт прерван.") << c.what;
        // The heading is searched for instead of being read at a fixed place, because the number
        // of lines between it and the message is not fixed here.
        EXPECT_NE(std::find(text.lines.begin(), text.lines.end(),
                            "Ошибка на шаге " + std::string(c.step) + ":"),
                  text.lines.end())
            << c.what;
        // Results past the failure have no place in the text.
        for (std::size_t f = 0; f < kResultCount; ++f) {
            const bool reached = account.Result(static_cast<ResultField>(f)) != nullptr;
            // The text gives a line number for exactly those results that the account holds.
            EXPECT_EQ(text.result_lines[f].has_value(), reached) << c.what << " " << f;
        }
    }
    // A failing step with operands shows them.
    const Account vat = MakeAccount(failures[0].texts);
    // Tied to the first entry of Failures(), a profit of 100 with VAT of -100 %; putting another
    // case before it breaks this expectation.
    EXPECT_EQ(vat.failed_figures, "100,00 × -100,00 ÷ (-100,00 + 100)");
}

// Checks that result_lines leads to the heading of the right result, then reads the block under
// that heading for the case's own result.
TEST(Account, TextPointsAtEachResultsHeading) {
    for (const RoundingCase& c : RoundingCases()) {
        const Account account = MakeAccount(c.texts);
        const AccountText text = WriteAccountText(account);
        for (std::size_t f = 0; f < kResultCount; ++f) {
            // The same index f serves kResultFields, result_lines and ResultField, so the three
            // must keep one order.
            const FieldInfo& field = kResultFields[f];
            ASSERT_TRUE(text.result_lines[f].has_value()) << c.what << " " << field.name;
            const std::size_t line = *text.result_lines[f];
            ASSERT_LT(line, text.lines.size());
            EXPECT_EQ(text.lines[line],
                      std::string(field.caption) + " (" + std::string(field.name) + "), " +
                          std::string(field.unit) + ": " +
                          AmountToDisplayText(account.Result(static_cast<ResultField>(f))->value))
                << c.what;
        }
        // The case's own result shows its working value and both roundings.
        const std::size_t at = *text.result_lines[c.field];
        std::string block;
        // A result's block runs from its heading to the next empty line or the end of the text,
        // which keeps a match in another result's block from counting.
        for (std::size_t i = at; i < text.lines.size() && !text.lines[i].empty(); ++i)
            block += text.lines[i] + "\n";
        // The space after the working value stops a match on a mere prefix: "13,58505" would
        // otherwise also be found in a longer number that starts with the same digits.
        EXPECT_NE(block.find(std::string("точно: ") + c.working + " "), std::string::npos)
            << c.what << "\n"
            << block;
        EXPECT_NE(block.find(std::string("2-е округление, до 0,01 (к чётному): ") + c.value),
                  std::string::npos)
            << c.what << "\n"
            << block;
        // Tested in both directions: the remark must appear when the two ways of rounding differ,
        // as with 13,58 against 13,59, and must be absent when they agree, as for thirds with
        // 33,33 both ways.
        EXPECT_EQ(block.find("отличается") != std::string::npos, c.difference_kopecks != 0)
            << c.what << "\n"
            << block;
    }
}

}  // namespace
}  // namespace vomb
