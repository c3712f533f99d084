// vomb-calc: the tax calculation of the vomb window without the window, for tables of scenarios.
//
//   vomb-calc --batch            cases on standard input, one per line (see --help)
//   vomb-calc name=value ...     one case, printed as a table with the window's captions
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "calc/account.h"
#include "calc/errors.h"
#include "calc/fields.h"
#include "calc/taxes.h"
#include "calc/working_format.h"
#include "product.h"
#include "tools/batch.h"
#include "tools/explain_json.h"
#include "tools/standard_streams.h"

namespace {

// 1 means that a case was read but failed, or that the batch answers could not be written; 2 means
// that the arguments or the input could not be read as cases.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The names of `fields` in their order, separated by spaces.
template <std::size_t kCount>
std::string Names(const std::array<vomb::FieldInfo, kCount>& fields) {
    // The tables are indexed like the texts given to the calculation, so the help lists the very
    // order in which batch fields are read and results written.
    std::string names;
    for (const vomb::FieldInfo& field : fields) {
        if (!names.empty()) names += ' ';
        names += field.name;
    }
    return names;
}

// The usage text, around the names of the inputs and of the results.
constexpr std::string_view kHelpHead =
    "Usage:\n"
    "  vomb-calc --batch\n"
    "      Reads cases from standard input, one per line: the eleven input texts separated by\n"
    "      tabs, in the order ";
constexpr std::string_view kHelpMiddle =
    ". Writes one line\n"
    "      per case: the twelve results separated by tabs, in the order\n"
    "      ";
constexpr std::string_view kHelpTail =
    ", or \"error\", a tab and the\n"
    "      message. Texts are read as they stand, with the decimal comma (1000000,00).\n"
    "      A line without a tab may separate them by semicolons, as a spreadsheet's CSV does\n"
    "      with the decimal comma (quoted fields too). The input is UTF-8 (a byte-order mark\n"
    "      is skipped) or UTF-16 of either byte order with its mark; the answers are UTF-8.\n"
    "      Exit status 0 when every case was calculated, 1 when any failed, 2 when the\n"
    "      input is no such text (malformed UTF-16), after the lines before the fault.\n"
    "  vomb-calc name=value ...\n"
    "      Calculates one case and prints a table of the results. Inputs not given are 0,00.\n"
    "      Example: vomb-calc pribil=1000000 np=24 mb=2 nds=20 esv=20000 c1p=28 c2p=4 c3p=3,6\n"
    "      Exit status 0 on success, 1 when the calculation fails, 2 for a bad argument.\n"
    "  vomb-calc --explain [--json] name=value ...\n"
    "      Shows how each result of the case was reached: every step in the calculation's\n"
    "      order with its formula and figures, for the six results rounded twice the exact\n"
    "      working value, the value after each of the two roundings (ties to even) and what\n"
    "      one rounding of the exact value half away from zero gives (a spreadsheet's\n"
    "      ROUND(...;2)), where and why they differ, and the identities the results keep.\n"
    "      With --json, one JSON object: {\"inputs\": {...}, \"results\": [{\"name\", \"value\",\n"
    "      \"working\", \"count\", \"halfway_count\", \"halfway_kopecks\", \"plain\", ...}, ...],\n"
    "      \"x\", \"s\", \"checks\": [...]}; a failed calculation {\"error\": ..., \"step\": ...}.\n"
    "      Exit status 0 on success, 1 when the calculation fails, 2 for a bad argument.\n"
    "  vomb-calc --version\n"
    "      Prints the version and the working format in use: x87 (the processor's unit) or\n"
    "      portable (the same format in integer arithmetic, where there is no x87 unit or it\n"
    "      keeps fewer than 64 bits, and on Windows).\n"
    "  vomb-calc --help\n"
    "\n"
    "Inputs: pribil profit (roubles), np profit tax rate (%), mb local budget rate (%),\n"
    "nds VAT rate (%), vicheti VAT deductions, scpf and ncpf insurance and funded pension\n"
    "payments, esv unified social contribution (roubles), c1p c2p c3p its split weights (%).\n";

std::string HelpText() {
    std::string help(kHelpHead);
    help.append(Names(vomb::kInputFields)).append(kHelpMiddle);
    help.append(Names(vomb::kResultFields)).append(kHelpTail);
    return help;
}

// Display width of a UTF-8 text: one column per code point.
std::size_t Columns(std::string_view text) {
    // Continuation bytes have the form 10xxxxxx and are not counted. "НП" is D0 9D D0 9F: only the
    // two D0 bytes count, which gives 2 columns for 4 bytes.
    std::size_t columns = 0;
    for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return columns;
}

// Pads the caption on its right and the value on its left, so units line up below each other. A
// two-letter Cyrillic caption gets 19 spaces, and the value 0,00 gets 17. Both texts must fit
// their 21 columns: the differences are unsigned and would wrap to a huge count. The value is
// measured in bytes, which equals its columns as long as it is ASCII.
void PrintRow(const vomb::FieldInfo& field, std::string_view value) {
    constexpr std::size_t kCaptionColumns = 21;
    constexpr std::size_t kValueColumns = 21;
    std::string row(field.caption);
    row.append(kCaptionColumns - Columns(field.caption), ' ');
    row.append(kValueColumns - value.size(), ' ').append(value);
    row.append(" ").append(field.unit).append("  ").append(field.name);
    std::puts(row.c_str());
}

using CaseTexts = std::array<std::string, vomb::kInputCount>;

// Reads the name=value arguments from `first` on into `values` (0,00 where not given). Returns 0,
// or kExitUsage after saying what is wrong.
int ReadCase(int argc, char** argv, int first, CaseTexts& values) {
    // Inputs not named on the command line keep this text and go through the calculation like
    // typed ones.
    values.fill("0,00");
    // Kept apart from the values, since an input explicitly given as 0,00 looks the same as one
    // left at its default.
    std::array<bool, vomb::kInputCount> given{};
    for (int a = first; a < argc; ++a) {
        const std::string_view arg = argv[a];
        // The first equals sign splits the argument: np=24 has it at 2, so the name is "np" and
        // the value starts at 3. A further one would belong to the value. Without any, substr
        // takes the whole argument as the name.
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        std::size_t field = 0;
        while (field < vomb::kInputCount && vomb::kInputFields[field].name != name) ++field;
        // A known name without an equals sign is refused too. This test has to precede the use of
        // given, because for an unknown name the index is one past the end.
        if (eq == std::string_view::npos || field == vomb::kInputCount) {
            std::fprintf(stderr, "vomb-calc: unknown argument '%s' (see vomb-calc --help)\n",
                         argv[a]);
            return kExitUsage;
        }
        if (given[field]) {
            // The name is a view into the argument with no null after it; a plain %s would print
            // on through the value.
            std::fprintf(stderr, "vomb-calc: %.*s is given twice\n", static_cast<int>(name.size()),
                         name.data());
            return kExitUsage;
        }
        given[field] = true;
        values[field] = arg.substr(eq + 1);
        // The amount itself is dropped, as the calculation takes texts. Converting here lets the
        // message name the faulty argument and ends with the usage status before anything is
        // calculated.
        if (!vomb::TryTextToAmount(values[field])) {
            std::fprintf(stderr, "vomb-calc: %.*s: '%s' is not an amount (write 1234,56)\n",
                         static_cast<int>(name.size()), name.data(), values[field].c_str());
            return kExitUsage;
        }
    }
    return 0;
}

// The result views the strings in `values`, which must outlive it and stay unchanged while it is
// used.
vomb::InputTexts Texts(const CaseTexts& values) {
    vomb::InputTexts texts;
    for (std::size_t i = 0; i < vomb::kInputCount; ++i) texts[i] = values[i];
    return texts;
}

// --explain [--json] name=value ...: the account of the case, as text or JSON.
int ExplainOneCase(int argc, char** argv) {
    // The cases start after the program name and --explain. --json counts only directly after
    // --explain; further on, ReadCase refuses it as an unknown argument.
    int first = 2;
    const bool json = argc > 2 && std::strcmp(argv[2], "--json") == 0;
    if (json) ++first;
    CaseTexts values;
    if (const int status = ReadCase(argc, argv, first, values)) return status;
    // A failed calculation comes back as an account too, so it is still printed on standard
    // output, and only the exit status tells it apart.
    const vomb::Account account = vomb::MakeAccount(Texts(values));
    if (json) {
        std::puts(vomb::AccountJson(account).c_str());
    } else {
        for (const std::string& line : vomb::WriteAccountText(account).lines) std::puts(line.c_str());
    }
    return account.Succeeded() ? 0 : kExitFailed;
}

// Without arguments ReadCase has nothing to read, so the case with 0,00 for each input is
// calculated.
int CalculateOneCase(int argc, char** argv) {
    CaseTexts values;
    if (const int status = ReadCase(argc, argv, 1, values)) return status;
    const vomb::InputTexts texts = Texts(values);
    vomb::TaxResults results;
    // The calculation comes before the first printed row, so a failure leaves standard output
    // empty and its message goes to standard error.
    try {
        results = vomb::CalculateTaxes(texts);
    } catch (const vomb::Exception& e) {
        std::fprintf(stderr, "vomb-calc: %s\n", e.Message().c_str());
        return kExitFailed;
    }

    std::puts("Исходные данные");
    for (std::size_t i = 0; i < vomb::kInputCount; ++i) {
        // The inputs are shown as converted amounts, not as typed, so the table has one number
        // format. ReadCase has already refused texts that are no amounts.
        PrintRow(vomb::kInputFields[i], vomb::AmountToDisplayText(vomb::TextToAmount(texts[i])));
    }
    std::puts("\nРезультаты");
    for (std::size_t i = 0; i < vomb::kResultCount; ++i) {
        PrintRow(vomb::kResultFields[i], vomb::AmountToDisplayText(results[i]));
    }
    return 0;
}

}  // namespace

// The options are tried from the most specific to the most general, and whatever is left is read
// as name=value arguments.
int main(int argc, char** argv) {
    // Has to come before any output: on Windows it may replace the buffer of stdout, which the C
    // library allows only before the stream is used.
    vomb::PrepareStandardStreams();
    vomb::InstallArithmeticSettings();
    // --help, --version and --batch count only when they stand alone; followed by another
    // argument, they end up as unknown options below.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        const std::string help = HelpText();
        std::fwrite(help.data(), 1, help.size(), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const std::string_view format = vomb::WorkingFormatName(vomb::ActiveWorkingFormat());
        std::printf("vomb-calc %s %.*s\n", VOMB_VERSION, static_cast<int>(format.size()),
                    format.data());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--batch") == 0) {
        try {
            // A failed line does not stop the batch; it only turns the final status into 1.
            return vomb::RunBatch(stdin, stdout) ? 0 : kExitFailed;
        } catch (const vomb::BatchInputError& e) {
            // The answers to the lines before the fault have already been written by RunBatch, so
            // this message adds to them and does not replace them.
            std::fprintf(stderr, "vomb-calc: %s\n", e.Message().c_str());
            return kExitUsage;
        }
    }
    // Must stay above the next test, which would refuse --explain for its two dashes.
    if (argc >= 2 && std::strcmp(argv[1], "--explain") == 0) return ExplainOneCase(argc, argv);
    // Catches mistyped options, --np=24 among them. An argument with a single dash passes on to
    // ReadCase, which refuses it as an unknown argument with the same status.
    if (argc >= 2 && std::strncmp(argv[1], "--", 2) == 0) {
        std::fprintf(stderr, "vomb-calc: unknown option '%s' (see vomb-calc --help)\n", argv[1]);
        return kExitUsage;
    }
    return CalculateOneCase(argc, argv);
}
