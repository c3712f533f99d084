#include "calc/taxes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "calc/errors.h"
#include "calc/working_format.h"
#include "tests/unit/tax_examples.h"

#if !VOMB_PORTABLE_ARITHMETIC
#include "calc/x87_control.h"
#endif

namespace vomb {
namespace {

// What the calculation answers, in the form of the fixture's expected columns.
std::vector<std::string> Answer(const std::vector<std::string>& inputs) {
    InputTexts texts;
    for (std::size_t i = 0; i < kInputCount; ++i) texts[i] = inputs[i];
    try {
        std::vector<std::string> out;
        for (const Amount a : CalculateTaxes(texts)) out.push_back(AmountToDisplayText(a));
        return out;
    } catch (const Exception& e) {
        return {"error", e.Message()};
    }
}

// In each working format the build carries: the portable one is what runs where the x87 check
// fails.
TEST(CalculateTaxes, ReproducesEveryExample) {
    const std::vector<Example> examples = LoadExamples();
    ASSERT_FALSE(examples.empty());
    for (const bool x87 : {true, false}) {
        DecideWorkingFormat(x87);
        const std::string_view format = WorkingFormatName(ActiveWorkingFormat());
        for (const Example& e : examples) EXPECT_EQ(Answer(e.inputs), e.expected) << e.name << " " << format;
    }
    DecideWorkingFormat(X87KeepsFullPrecision());
}

#if !VOMB_PORTABLE_ARITHMETIC
// Code loaded into a Windows process may leave the x87 unit at 53 bits between two calculations;
// each calculation puts the full 64 back first. The large amounts need all 64 bits: at 53 their
// digits and products round differently.
TEST(CalculateTaxes, EachCalculationPutsBackTheFullPrecision) {
    std::vector<Example> examples = LoadExamples();
    ASSERT_FALSE(examples.empty());
    Example large{"large", {"92233720368547,75", "24,37", "2,13", "20,01", "123456789012,34",
                            "18765432109,87", "600,01", "98765432109876,53", "28,11", "4,33",
                            "3,61"}, {}};
    x87::SetPrecision(x87::kPrecision64);
    large.expected = Answer(large.inputs);
    examples.push_back(large);
    for (const Example& e : examples) {
        x87::SetPrecision(x87::kPrecision53);
        EXPECT_EQ(Answer(e.inputs), e.expected) << e.name;
    }
    // More digits than a 64-bit count holds: they accumulate in the working format.
    x87::SetPrecision(x87::kPrecision53);
    EXPECT_EQ(TryTextToAmount("922337203685477,58069999999"), Amount::Max());
    const Amount rate = TextToAmount("99,99");
    const Amount amount = TextToAmount("92233720368547,75");
    x87::SetPrecision(x87::kPrecision64);
    const Amount percent = PercentOf(rate, amount);
    x87::SetPrecision(x87::kPrecision53);
    EXPECT_EQ(PercentOf(rate, amount), percent);
    x87::SetPrecision(x87::kPrecision64);
}
#endif

TEST(CalculateTaxes, ErrorsKeepTheirKind) {
    const auto run = [](std::string pribil, std::string np, std::string nds) {
        InputTexts texts;
        texts.fill("0,00");
        texts[kPribil] = pribil;
        texts[kNp] = np;
        texts[kNds] = nds;
        return CalculateTaxes(texts);
    };
    EXPECT_THROW(run("100", "0", "-100"), EZeroDivide);
    EXPECT_THROW(run("0", "0", "-100"), EInvalidOp);
    EXPECT_THROW(run("500000000000000", "200", "0"), EInvalidOp);
    EXPECT_THROW(run("1.5", "0", "0"), EConvertError);
    // After any failure the next run is ordinary.
    EXPECT_EQ(AmountToDisplayText(run("1000", "24", "0")[kNpr]), "240,00");
}

// A partial sum may leave the range of counts as long as the step's value is back inside it.
TEST(CalculateTaxes, ExactSumsCheckOnlyTheirFinalValue) {
    InputTexts texts;
    texts.fill("0,00");
    texts[kScpf] = "900000000000000";
    texts[kNcpf] = "900000000000000";
    texts[kEsv] = "-900000000000000";
    EXPECT_EQ(AmountToDisplayText(CalculateTaxes(texts)[kInr]), "900000000000000,00");
    texts[kEsv] = "0";
    EXPECT_THROW(CalculateTaxes(texts), EInvalidOp);
}

// The remainders make the parts add up exactly; inputs in whole kopecks give results in whole
// kopecks, bmop being a difference of rates.
TEST(CalculateTaxes, PartsAddUpToTheirWhole) {
    std::mt19937_64 random(3);
    const auto money = [&] {
        return AmountToText(
            Amount(100 * (static_cast<std::int64_t>(random() % 20000000001) - 10000000000)));
    };
    const auto rate = [&] {
        return AmountToText(Amount(100 * static_cast<std::int64_t>(random() % 10001)));
    };
    for (int i = 0; i < 20000; ++i) {
        std::array<std::string, kInputCount> in = {money(), rate(),  rate(),  rate(),
                                                   money(), money(), money(), money(),
                                                   rate(),  rate(),  rate()};
        InputTexts texts;
        for (std::size_t f = 0; f < kInputCount; ++f) texts[f] = in[f];
        const TaxResults r = CalculateTaxes(texts);
        const auto c = [&](ResultField f) { return r[f].count(); };
        ASSERT_EQ(c(kNpr) + c(kSnds) + c(kNb), TextToAmount(in[kPribil]).count());
        ASSERT_EQ(c(kMbr) + c(kBmor), c(kNpr));
        ASSERT_EQ(c(kC1r) + c(kC2r) + c(kC3r), TextToAmount(in[kEsv]).count());
        for (const Amount a : r) {
            if (&a != &r[kBmop]) {
                ASSERT_EQ(a.count() % 100, 0) << "not whole kopecks";
            }
        }
    }
}

}  // namespace
}  // namespace vomb
