#include "calc/taxes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calc/errors.h"
#include "calc/working_format.h"
#include "tests/unit/program_run.h"
#include "tools/batch.h"

#if !VOMB_PORTABLE_ARITHMETIC
#include "calc/x87_control.h"
#endif

namespace vomb {
namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    return fields;
}

// One line of tests/fixtures/tax_examples.tsv: a name, eleven inputs, then the twelve results or
// "error" and the message.
struct Example {
    std::string name;
    std::vector<std::string> inputs;
    std::vector<std::string> expected;
};

std::vector<Example> LoadExamples() {
    std::ifstream file(VOMB_FIXTURES_DIR "/tax_examples.tsv");
    std::vector<Example> examples;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields = SplitTabs(line);
        Example e;
        e.name = fields.at(0);
        e.inputs.assign(fields.begin() + 1, fields.begin() + 1 + kInputCount);
        e.expected.assign(fields.begin() + 1 + kInputCount, fields.end());
        examples.push_back(e);
    }
    return examples;
}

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

TEST(BatchLine, AnswersOneLinePerCase) {
    std::string out;
    EXPECT_TRUE(CalculateBatchLine("100\t0\t0\t18\t0\t0\t0\t0\t0\t0\t0\r", out));
    EXPECT_EQ(out, "0,00\t0,00\t0,00\t0,00\t15,25\t84,75\t15,25\t15,25\t15,25\t0,00\t0,00\t0,00\n");
    out.clear();
    EXPECT_FALSE(CalculateBatchLine("1\t2", out));
    EXPECT_EQ(out, "error\texpected 11 tab-separated input texts, found 2\n");
    out.clear();
    EXPECT_FALSE(CalculateBatchLine("", out));
    EXPECT_EQ(out, "error\texpected 11 tab-separated input texts, found 1\n");
    out.clear();
    EXPECT_FALSE(CalculateBatchLine("x\t\t\t\t\t\t\t\t\t\t", out));
    EXPECT_EQ(out, "error\t'x' is not a valid floating point value\n");
}

// A spreadsheet's CSV in a Russian locale: semicolons between the texts (the comma is the decimal
// separator), quotes around any field, "" for a quote; a line with a tab is tab-separated.
TEST(BatchLine, ReadsTheSemicolonSeparatedCsvOfASpreadsheet) {
    const std::string ok =
        "0,00\t0,00\t0,00\t0,00\t15,25\t84,75\t15,25\t15,25\t15,25\t0,00\t0,00\t0,00\n";
    const struct {
        std::string_view line;
        bool calculated;
        std::string answer;
    } cases[] = {
        {"100;0;0;18;0;0;0;0;0;0;0", true, ok},
        {"\"100\";0;0;\"18,00\";0;0;0;0;0;0;\"0\"\r", true, ok},
        {"\"1\"\"00\";0;0;18;0;0;0;0;0;0;0", false,
         "error\t'1\"00' is not a valid floating point value\n"},
        {"\"1;5\";0;0;18;0;0;0;0;0;0;0", false,
         "error\t'1;5' is not a valid floating point value\n"},
        {"100;0;0;18;0;0;0;0;0;0;0;", false,
         "error\texpected 11 semicolon-separated input texts, found 12\n"},
        {"1;2", false, "error\texpected 11 semicolon-separated input texts, found 2\n"},
        {"1;5\t0\t0\t18\t0\t0\t0\t0\t0\t0\t0", false,
         "error\t'1;5' is not a valid floating point value\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(CalculateBatchLine(c.line, out), c.calculated) << c.line;
        EXPECT_EQ(out, c.answer) << c.line;
    }
}

// RunBatch over files, as vomb-calc runs it over its standard streams.
std::string RunBatchOn(const std::string& input, bool& all_calculated) {
    // Named after the test: CTest runs each test in a process of its own, side by side.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string in_path = testing::TempDir() + name + ".in";
    const std::string out_path = testing::TempDir() + name + ".out";
    std::FILE* in = std::fopen(in_path.c_str(), "wb");
    if (in == nullptr) return "cannot write " + in_path;
    std::fwrite(input.data(), 1, input.size(), in);
    std::fclose(in);
    in = std::fopen(in_path.c_str(), "rb");
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    if (in == nullptr || out == nullptr) return "cannot open the batch files";
    all_calculated = RunBatch(in, out);
    std::fclose(in);
    std::fclose(out);
    std::ifstream answers(out_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(answers), std::istreambuf_iterator<char>()};
}

TEST(BatchLine, StreamKeepsLinesAcrossChunksAndTheLastLineWithoutLineFeed) {
    std::string input;
    for (int i = 0; i < 20000; ++i) input += "1000,35\t0\t0\t20\t0\t0\t0\t0\t0\t0\t0\n";
    input += "100\t0\t0\t18\t0\t0\t0\t0\t0\t0\t0";
    bool all_calculated = false;
    const std::string answers = RunBatchOn(input, all_calculated);
    EXPECT_TRUE(all_calculated);
    const std::string tie =
        "0,00\t0,00\t0,00\t0,00\t166,72\t833,63\t166,72\t166,72\t16,67\t0,00\t0,00\t0,00\n";
    std::string expected;
    for (int i = 0; i < 20000; ++i) expected += tie;
    expected += "0,00\t0,00\t0,00\t0,00\t15,25\t84,75\t15,25\t15,25\t15,25\t0,00\t0,00\t0,00\n";
    EXPECT_EQ(answers, expected);
}

// Windows tools start UTF-8 text with a byte-order mark: skipped at the start of the input only.
TEST(BatchLine, StreamSkipsAByteOrderMarkAtItsStart) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string line = "100;0;0;18;0;0;0;0;0;0;0\r\n";
    bool all_calculated = true;
    EXPECT_EQ(RunBatchOn(bom + line + bom + line, all_calculated),
              "0,00\t0,00\t0,00\t0,00\t15,25\t84,75\t15,25\t15,25\t15,25\t0,00\t0,00\t0,00\n"
              "error\t'" + bom + "100' is not a valid floating point value\n");
    EXPECT_FALSE(all_calculated);
    all_calculated = false;
    EXPECT_EQ(RunBatchOn(bom, all_calculated), "");
    EXPECT_TRUE(all_calculated);
}

// The command-line tool on the whole fixture: one answer line per case, exit status 1 because
// some cases fail.
TEST(BatchTool, ReproducesEveryExample) {
    const std::vector<Example> examples = LoadExamples();
    const std::string input_path = testing::TempDir() + "vomb_examples.tsv";
    {
        std::ofstream input(input_path);
        for (const Example& e : examples) {
            for (std::size_t i = 0; i < kInputCount; ++i) input << (i ? "\t" : "") << e.inputs[i];
            input << "\n";
        }
    }
    const ProgramRun run = RunProgram(std::string(VOMB_CALC_PATH) + " --batch < " + input_path);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output.find('\r'), std::string::npos) << "no CR is added to a line end";

    std::stringstream lines(run.output);
    for (const Example& e : examples) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << "no answer for " << e.name;
        EXPECT_EQ(SplitTabs(line), e.expected) << e.name;
    }
    std::string extra;
    EXPECT_FALSE(std::getline(lines, extra)) << "unexpected line: " << extra;
}

}  // namespace
}  // namespace vomb
