// vomb-calc's batch form: one line calculated, the stream reader over files (chunks, marks,
// UTF-16, its faults), and the program itself on the reference cases.
#include "tools/batch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/unit/program_run.h"
#include "tests/unit/tax_examples.h"

namespace vomb {
namespace {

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
struct BatchRun {
    std::string answers;
    bool all_calculated = false;
    std::string fault;  // the message of a BatchInputError, empty without one
};

BatchRun RunBatchOn(const std::string& input) {
    BatchRun run;
    // Named after the test: CTest runs each test in a process of its own, side by side.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string in_path = testing::TempDir() + name + ".in";
    const std::string out_path = testing::TempDir() + name + ".out";
    std::FILE* in = std::fopen(in_path.c_str(), "wb");
    if (in == nullptr) return {"cannot write " + in_path, false, ""};
    std::fwrite(input.data(), 1, input.size(), in);
    std::fclose(in);
    in = std::fopen(in_path.c_str(), "rb");
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    if (in == nullptr || out == nullptr) return {"cannot open the batch files", false, ""};
    try {
        run.all_calculated = RunBatch(in, out);
    } catch (const BatchInputError& e) {
        run.fault = e.Message();
    }
    std::fclose(in);
    std::fclose(out);
    std::ifstream answers(out_path, std::ios::binary);
    run.answers.assign(std::istreambuf_iterator<char>(answers), std::istreambuf_iterator<char>());
    return run;
}

TEST(BatchLine, StreamKeepsLinesAcrossChunksAndTheLastLineWithoutLineFeed) {
    std::string input;
    for (int i = 0; i < 20000; ++i) input += "1000,35\t0\t0\t20\t0\t0\t0\t0\t0\t0\t0\n";
    input += "100\t0\t0\t18\t0\t0\t0\t0\t0\t0\t0";
    const BatchRun run = RunBatchOn(input);
    EXPECT_TRUE(run.all_calculated);
    const std::string tie =
        "0,00\t0,00\t0,00\t0,00\t166,72\t833,63\t166,72\t166,72\t16,67\t0,00\t0,00\t0,00\n";
    std::string expected;
    for (int i = 0; i < 20000; ++i) expected += tie;
    expected += "0,00\t0,00\t0,00\t0,00\t15,25\t84,75\t15,25\t15,25\t15,25\t0,00\t0,00\t0,00\n";
    EXPECT_EQ(run.answers, expected);
}

// Windows tools start UTF-8 text with a byte-order mark: skipped at the start of the input only.
TEST(BatchLine, StreamSkipsAByteOrderMarkAtItsStart) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string line = "100;0;0;18;0;0;0;0;0;0;0\r\n";
    BatchRun run = RunBatchOn(bom + line + bom + line);
    EXPECT_EQ(run.answers,
              "0,00\t0,00\t0,00\t0,00\t15,25\t84,75\t15,25\t15,25\t15,25\t0,00\t0,00\t0,00\n"
              "error\t'" + bom + "100' is not a valid floating point value\n");
    EXPECT_FALSE(run.all_calculated);
    run = RunBatchOn(bom);
    EXPECT_EQ(run.answers, "");
    EXPECT_TRUE(run.all_calculated);
}

// The UTF-16 bytes of UTF-8 `text`, after the byte-order mark of their order.
std::string Utf16(std::string_view text, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    const auto put = [&](char32_t unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) code = code << 6 | (text[i + k] & 0x3F);
        i += length;
        if (code < 0x10000) {
            put(code);
        } else {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

// The cases: one calculated; two-, three- and four-byte characters, which the answers quote; a
// surrogate pair split between the reader's 64 KiB chunks (the mark and 32,766 units before it);
// a last line without its line feed. Every encoding, with either line end, gives the same bytes.
TEST(BatchLine, ReadsUtf8AndUtf16OfEitherByteOrderAlike) {
    const std::string zeros = "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0";
    const std::string split = std::string(32766, 'x') + "\U0001F600";
    const std::vector<std::string> lines = {
        split + zeros,
        "100\t0\t0\t18\t0\t0\t0\t0\t0\t0\t0",
        "\u0440\u0443\u0431" + zeros,
        "\u20AC5" + zeros,
        "",
        "1;2",
    };
    const std::string expected =
        "error\t'" + split + "' is not a valid floating point value\n"
        "0,00\t0,00\t0,00\t0,00\t15,25\t84,75\t15,25\t15,25\t15,25\t0,00\t0,00\t0,00\n"
        "error\t'\u0440\u0443\u0431' is not a valid floating point value\n"
        "error\t'\u20AC5' is not a valid floating point value\n"
        "error\texpected 11 tab-separated input texts, found 1\n"
        "error\texpected 11 semicolon-separated input texts, found 2\n";
    for (const std::string line_end : {"\n", "\r\n"}) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += lines[i];
            if (i + 1 < lines.size()) text += line_end;
        }
        const struct {
            const char* name;
            std::string input;
        } encodings[] = {
            {"UTF-8", text},
            {"UTF-8 with its mark", "\xEF\xBB\xBF" + text},
            {"UTF-16LE", Utf16(text, false)},
            {"UTF-16BE", Utf16(text, true)},
        };
        for (const auto& encoding : encodings) {
            const BatchRun run = RunBatchOn(encoding.input);
            const std::string what =
                std::string(encoding.name) + (line_end == "\n" ? "" : ", CR LF");
            EXPECT_EQ(run.answers, expected) << what;
            EXPECT_FALSE(run.all_calculated) << what;
            EXPECT_EQ(run.fault, "") << what;
        }
    }
    // A mark alone is an empty input.
    for (const bool big_endian : {false, true}) {
        const BatchRun run = RunBatchOn(Utf16("", big_endian));
        EXPECT_EQ(run.answers, "");
        EXPECT_TRUE(run.all_calculated);
        EXPECT_EQ(run.fault, "");
    }
}

// Malformed UTF-16, and UTF-16 without its mark: the lines before the fault are answered, then
// one message that names the line, and nothing after it.
TEST(BatchLine, StopsAtMalformedUtf16WithOneMessage) {
    const std::string line = "100\t0\t0\t18\t0\t0\t0\t0\t0\t0\t0\r\n";
    const std::string answer =
        "0,00\t0,00\t0,00\t0,00\t15,25\t84,75\t15,25\t15,25\t15,25\t0,00\t0,00\t0,00\n";
    const std::string le = " (read as UTF-16 little endian by the byte-order mark at its start)";
    const std::string be = " (read as UTF-16 big endian by the byte-order mark at its start)";
    const std::string after = Utf16("\r\n" + line, false).substr(2);
    const struct {
        std::string input;
        std::string answers;
        std::string fault;
    } cases[] = {
        // A high surrogate before a line feed, before another high one, at the end.
        {Utf16(line + "1", false) + std::string("\x00\xD8", 2) + after, answer,
         "line 2 of the input: a lone surrogate D800" + le},
        {Utf16(line + line + "1", true) + std::string("\xDB\xFF\xD8\x00\x00\n", 6),
         answer + answer, "line 3 of the input: a lone surrogate DBFF" + be},
        {Utf16(line, true) + "\xD8\x3D", answer, "line 2 of the input: a lone surrogate D83D" + be},
        // A low surrogate without its high one.
        {Utf16("1", false) + std::string("\x00\xDC", 2) + after, "",
         "line 1 of the input: a lone surrogate DC00" + le},
        // Half a code unit at the end, after a line and within one.
        {Utf16(line, false) + "1", answer,
         "line 2 of the input: half a UTF-16 code unit at the end, an odd number of bytes" + le},
        {Utf16(line + line + "1", true) + '\0', answer + answer,
         "line 3 of the input: half a UTF-16 code unit at the end, an odd number of bytes" + be},
        // UTF-16 without a mark, in either byte order, and an empty first line in it.
        {Utf16(line, false).substr(2), "",
         "line 1 of the input: a NUL byte, as in UTF-16 without a byte-order mark (give UTF-8, "
         "or UTF-16 with its mark)"},
        {Utf16(line, true).substr(2), "",
         "line 1 of the input: a NUL byte, as in UTF-16 without a byte-order mark (give UTF-8, "
         "or UTF-16 with its mark)"},
        {std::string("\n\0", 2) + line, "",
         "line 1 of the input: a NUL byte, as in UTF-16 without a byte-order mark (give UTF-8, "
         "or UTF-16 with its mark)"},
    };
    for (const auto& c : cases) {
        const BatchRun run = RunBatchOn(c.input);
        EXPECT_EQ(run.answers, c.answers) << c.fault;
        EXPECT_EQ(run.fault, c.fault);
    }
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// The command-line tool on the whole fixture, in UTF-8 and as Windows writes text (UTF-16 with
// CR LF): one answer line per case, in UTF-8, exit status 1 because some cases fail.
TEST(BatchTool, ReproducesEveryExample) {
    const std::vector<Example> examples = LoadExamples();
    std::string text;
    for (const Example& e : examples) {
        for (std::size_t i = 0; i < kInputCount; ++i) {
            text.append(i ? "\t" : "").append(e.inputs[i]);
        }
        text += "\n";
    }
    std::string crlf_text;
    for (const char c : text) crlf_text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const struct {
        const char* name;
        std::string input;
    } encodings[] = {
        {"UTF-8", text},
        {"UTF-16LE, CR LF", Utf16(crlf_text, false)},
        {"UTF-16BE", Utf16(text, true)},
    };
    for (const auto& encoding : encodings) {
        const std::string input_path = testing::TempDir() + "vomb_examples.tsv";
        WriteFile(input_path, encoding.input);
        const ProgramRun run = RunProgram(std::string(VOMB_CALC_PATH) + " --batch < " + input_path);
        EXPECT_EQ(run.exit_status, 1) << encoding.name;
        EXPECT_EQ(run.output.find('\r'), std::string::npos) << "no CR is added to a line end";

        std::stringstream lines(run.output);
        for (const Example& e : examples) {
            std::string line;
            ASSERT_TRUE(std::getline(lines, line)) << "no answer for " << e.name << encoding.name;
            EXPECT_EQ(SplitTabs(line), e.expected) << e.name << ", " << encoding.name;
        }
        std::string extra;
        EXPECT_FALSE(std::getline(lines, extra)) << "unexpected line: " << extra;
    }
}

// Malformed UTF-16: the answers before the fault, then one line on the error stream, exit status 2.
TEST(BatchTool, AnswersMalformedUtf16WithOneLineAndStatus2) {
    const std::string line = "100\t0\t0\t18\t0\t0\t0\t0\t0\t0\t0\r\n";
    const std::string input_path = testing::TempDir() + "vomb_malformed.tsv";
    WriteFile(input_path, Utf16(line + "1", false) + std::string("\x00\xD8", 2));
    const ProgramRun run =
        RunProgram(std::string(VOMB_CALC_PATH) + " --batch < " + input_path + " 2>&1");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.output,
              "0,00\t0,00\t0,00\t0,00\t15,25\t84,75\t15,25\t15,25\t15,25\t0,00\t0,00\t0,00\n"
              "vomb-calc: line 2 of the input: a lone surrogate D800 (read as UTF-16 little "
              "endian by the byte-order mark at its start)\n");
}

}  // namespace
}  // namespace vomb
