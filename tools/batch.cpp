#include "tools/batch.h"

#include <array>
#include <iterator>
#include <vector>

#include "calc/errors.h"
#include "calc/fields.h"
#include "calc/taxes.h"

namespace vomb {

namespace {

constexpr std::size_t kChunkSize = 1 << 16;

void AppendError(std::string& out, std::string_view message) {
    out.append("error\t").append(message).push_back('\n');
}

}  // namespace

bool CalculateBatchLine(std::string_view line, std::string& out) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    InputTexts texts;
    std::size_t fields = 0;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view field = line.substr(start, tab - start);
        if (fields < texts.size()) texts[fields] = field;
        ++fields;
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (fields != kInputFields.size()) {
        AppendError(out, "expected " + std::to_string(kInputFields.size()) +
                             " tab-separated input texts, found " + std::to_string(fields));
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
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
        std::string_view data(chunk.data(), got);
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
