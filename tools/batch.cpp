#include "tools/batch.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "calc/errors.h"
#include "calc/fields.h"
#include "calc/taxes.h"

namespace vomb {

namespace {

constexpr std::size_t kChunkSize = 1 << 16;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void AppendError(std::string& out, std::string_view message) {
    out.append("error\t").append(message).push_back('\n');
}

// Splits `line` at its tabs into the first fields of `texts`; gives the number of fields.
std::size_t SplitTabs(std::string_view line, InputTexts& texts) {
    std::size_t fields = 0;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        if (fields < texts.size()) texts[fields] = line.substr(start, tab - start);
        ++fields;
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// Splits a line of the CSV a spreadsheet saves where the comma is the decimal separator: fields
// separated by semicolons, any of them in double quotes with "" for a quote inside. A quoted
// field's text is kept in `unquoted`; `texts` views it. Gives the number of fields.
std::size_t SplitCsv(std::string_view line, InputTexts& texts,
                     std::array<std::string, kInputCount>& unquoted) {
    std::size_t fields = 0;
    std::string text;
    for (std::size_t i = 0;;) {
        std::string_view field;
        if (i < line.size() && line[i] == '"') {
            text.clear();
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                }
                text.push_back(line[i]);
            }
            // Anything between the closing quote and the semicolon belongs to the field as well.
            const std::size_t semicolon = std::min(line.find(';', i), line.size());
            text.append(line.substr(i, semicolon - i));
            i = semicolon;
            if (fields < texts.size()) {
                unquoted[fields] = text;
                field = unquoted[fields];
            }
        } else {
            const std::size_t semicolon = std::min(line.find(';', i), line.size());
            field = line.substr(i, semicolon - i);
            i = semicolon;
        }
        if (fields < texts.size()) texts[fields] = field;
        ++fields;
        if (i == line.size()) return fields;
        ++i;  // past the semicolon
    }
}

}  // namespace

bool CalculateBatchLine(std::string_view line, std::string& out) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    InputTexts texts;
    std::array<std::string, kInputCount> unquoted;
    const bool csv = line.find('\t') == std::string_view::npos &&
                     line.find(';') != std::string_view::npos;
    const std::size_t fields = csv ? SplitCsv(line, texts, unquoted) : SplitTabs(line, texts);
    if (fields != kInputFields.size()) {
        AppendError(out, "expected " + std::to_string(kInputFields.size()) +
                             (csv ? " semicolon" : " tab") + "-separated input texts, found " +
                             std::to_string(fields));
        return false;
    }

    TaxResults results;
    try {
        results = CalculateTaxes(texts);
    } catch (const Exception& e) {
        AppendError(out, e.Message());
        return false;
    }
    char buffer[kResultCount * (kMaxAmountTextLength + 1)];
    char* end = buffer;
    for (const Amount result : results) {
        end = WriteAmountText(result, MinDecimals::kTwo, {end, std::end(buffer)});
        *end++ = '\t';
    }
    end[-1] = '\n';
    out.append(buffer, end);
    return true;
}

bool RunBatch(std::FILE* in, std::FILE* out) {
    bool all_calculated = true;
    std::vector<char> chunk(kChunkSize);
    std::string pending;  // the start of a line that continues in the next chunk
    std::string answers;
    answers.reserve(2 * kChunkSize);

    const auto flush = [&] {
        if (std::fwrite(answers.data(), 1, answers.size(), out) != answers.size()) {
            all_calculated = false;
        }
        answers.clear();
    };

    std::size_t got;
    bool at_start = true;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
        std::string_view data(chunk.data(), got);
        // The byte-order mark Windows tools put before UTF-8 text. fread fills the chunk unless the
        // input ends, so a mark at the start is whole in the first chunk.
        if (at_start && data.starts_with(kByteOrderMark)) data.remove_prefix(kByteOrderMark.size());
        at_start = false;
        for (std::size_t newline; (newline = data.find('\n')) != std::string_view::npos;) {
            std::string_view line = data.substr(0, newline);
            if (!pending.empty()) {
                pending.append(line);
                line = pending;
            }
            all_calculated &= CalculateBatchLine(line, answers);
            pending.clear();
            data.remove_prefix(newline + 1);
        }
        pending.append(data);
        if (answers.size() >= kChunkSize) flush();
    }
    // A last line without its line feed is still a case.
    if (!pending.empty()) all_calculated &= CalculateBatchLine(pending, answers);
    flush();
    if (std::fflush(out) != 0 || std::ferror(in)) all_calculated = false;
    return all_calculated;
}

}  // namespace vomb
