#include "tools/batch.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

#include "calc/errors.h"
#include "calc/fields.h"
#include "calc/taxes.h"

namespace vomb {

namespace {

constexpr std::size_t kChunkSize = 1 << 16;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// UTF-16 to UTF-8, a chunk at a time: a code unit or a surrogate pair split between two chunks
// is completed by the next.
class Utf16Decoder {
  public:
    explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

    // Appends the UTF-8 of `bytes` to `out`, up to the first fault. Returns false at a fault,
    // which Fault() then describes.
    bool Decode(std::string_view bytes, std::string& out) {
        const std::size_t start = out.size();
        // A code unit gives at most three bytes; a low surrogate whose high one ended the last
        // chunk gives four.
        out.resize(start + (bytes.size() / 2 + 1) * 3 + 1);
        char* next = out.data() + start;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const unsigned char* const end = p + bytes.size();
        bool ok = true;
        if (has_byte_ && p != end) {
            has_byte_ = false;
            ok = Put(big_endian_ ? Unit(byte_, *p) : Unit(*p, byte_), next);
            ++p;
        }
        // The offsets of a unit's high and low byte.
        const int high = big_endian_ ? 0 : 1;
        const int low = 1 - high;
        while (ok && end - p >= 2) {
            // Cases are ASCII but for texts an error answer quotes: four units at a time while so.
            if (end - p >= 8 && high_ == 0 &&
                (p[high] | p[high + 2] | p[high + 4] | p[high + 6]) == 0 &&
                ((p[low] | p[low + 2] | p[low + 4] | p[low + 6]) & 0x80) == 0) {
                for (int k = 0; k < 4; ++k) *next++ = static_cast<char>(p[low + 2 * k]);
                p += 8;
                continue;
            }
            ok = Put(Unit(p[high], p[low]), next);
            p += 2;
        }
        if (ok && p != end) {
            has_byte_ = true;
            byte_ = *p;
        }
        out.resize(static_cast<std::size_t>(next - out.data()));
        return ok;
    }

    // The end of the input: false when half a code unit or a high surrogate is left over.
    bool Finish() {
        if (has_byte_) {
            fault_ = "half a UTF-16 code unit at the end, an odd number of bytes" + ReadAs();
            return false;
        }
        return high_ == 0 || Lone(high_);
    }

    const std::string& Fault() const { return fault_; }

  private:
    static char32_t Unit(unsigned char high_byte, unsigned char low_byte) {
        return static_cast<char32_t>(high_byte << 8 | low_byte);
    }

    static bool IsHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    static bool IsLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

    static void PutByte(char32_t byte, char*& next) { *next++ = static_cast<char>(byte); }

    // Writes the UTF-8 of `unit` at `next`, or keeps a high surrogate for the low one.
    bool Put(char32_t unit, char*& next) {
        if (high_ != 0) {
            if (!IsLow(unit)) return Lone(high_);
            const char32_t code = 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00);
            high_ = 0;
            PutByte(0xF0 | code >> 18, next);
            PutByte(0x80 | (code >> 12 & 0x3F), next);
            PutByte(0x80 | (code >> 6 & 0x3F), next);
            PutByte(0x80 | (code & 0x3F), next);
        } else if (unit < 0x80) {
            PutByte(unit, next);
        } else if (unit < 0x800) {
            PutByte(0xC0 | unit >> 6, next);
            PutByte(0x80 | (unit & 0x3F), next);
        } else if (IsHigh(unit)) {
            high_ = unit;
        } else if (IsLow(unit)) {
            return Lone(unit);
        } else {
            PutByte(0xE0 | unit >> 12, next);
            PutByte(0x80 | (unit >> 6 & 0x3F), next);
            PutByte(0x80 | (unit & 0x3F), next);
        }
        return true;
    }

    // The fault of a surrogate without its partner, named by its four hex digits.
    bool Lone(char32_t surrogate) {
        static constexpr std::string_view kDigits = "0123456789ABCDEF";
        std::string hex;
        for (int shift = 12; shift >= 0; shift -= 4) {
            hex.push_back(kDigits[surrogate >> shift & 0xF]);
        }
        fault_ = "a lone surrogate " + hex + ReadAs();
        return false;
    }

    // Why the input was read so, for input that was never meant as UTF-16.
    std::string ReadAs() const {
        return std::string(" (read as UTF-16 ") + (big_endian_ ? "big" : "little") +
               " endian by the byte-order mark at its start)";
    }

    bool big_endian_;
    bool has_byte_ = false;  // the first byte of a code unit that the next chunk completes
    unsigned char byte_ = 0;
    char32_t high_ = 0;  // a high surrogate waiting for its low one, 0 for none
    std::string fault_;
};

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
    std::optional<Utf16Decoder> utf16;
    std::string decoded;    // a chunk of UTF-16 input in UTF-8
    std::size_t lines = 0;  // the lines answered

    const auto flush = [&] {
        if (std::fwrite(answers.data(), 1, answers.size(), out) != answers.size()) {
            all_calculated = false;
        }
        answers.clear();
    };
    // Answers the lines that end in `data` and keeps the start of the next one.
    const auto answer_lines = [&](std::string_view data) {
        for (std::size_t newline; (newline = data.find('\n')) != std::string_view::npos;) {
            std::string_view line = data.substr(0, newline);
            if (!pending.empty()) {
                pending.append(line);
                line = pending;
            }
            all_calculated &= CalculateBatchLine(line, answers);
            ++lines;
            pending.clear();
            data.remove_prefix(newline + 1);
        }
        pending.append(data);
        if (answers.size() >= kChunkSize) flush();
    };
    // The lines before the fault are answered; the one it is in is not, and the message names it.
    const auto fail = [&](std::string_view fault) {
        flush();
        std::fflush(out);
        throw BatchInputError("line " + std::to_string(lines + 1) + " of the input: " +
                              std::string(fault));
    };

    std::size_t got;
    bool at_start = true;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
        std::string_view data(chunk.data(), got);
        // The byte-order marks Windows tools put before text. fread fills the chunk unless the
        // input ends, so a mark at the start is whole in the first chunk.
        if (at_start) {
            at_start = false;
            if (data.starts_with(kUtf16LittleEndianMark) || data.starts_with(kUtf16BigEndianMark)) {
                utf16.emplace(data.starts_with(kUtf16BigEndianMark));
                data.remove_prefix(kUtf16LittleEndianMark.size());
            } else if (data.starts_with(kUtf8Mark)) {
                data.remove_prefix(kUtf8Mark.size());
            } else if (data.substr(0, 2).find('\0') != std::string_view::npos) {
                // Text of digits has no NUL byte; UTF-16 without its mark has one in each unit.
                fail("a NUL byte, as in UTF-16 without a byte-order mark (give UTF-8, or UTF-16 "
                     "with its mark)");
            }
        }
        if (!utf16) {
            answer_lines(data);
            continue;
        }
        decoded.clear();
        const bool decoded_all = utf16->Decode(data, decoded);
        answer_lines(decoded);
        if (!decoded_all) fail(utf16->Fault());
    }
    if (utf16 && !utf16->Finish()) fail(utf16->Fault());
    // A last line without its line feed is still a case.
    if (!pending.empty()) all_calculated &= CalculateBatchLine(pending, answers);
    flush();
    if (std::fflush(out) != 0 || std::ferror(in)) all_calculated = false;
    return all_calculated;
}

}  // namespace vomb
