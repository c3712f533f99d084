// The amount field's normalisation on any text and caret: the result matches the editing rules
// step by step, is normalised (a second run changes nothing), and its caret lies within it.
// Input: one byte of flags, two bytes of caret, then the text (UTF-8, or UTF-16 when flag bit 0
// is set, so that lone surrogates and any other code unit arrive too).
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "ui/field_rules.h"

namespace {

// The rules written out on plain code units: the first "," becomes "."; the first "." becomes
// the decimal comma at D, or ",00" is appended; then exactly two characters follow D.
std::u16string Rules(std::u16string s) {
    if (const std::size_t comma = s.find(u','); comma != std::u16string::npos) s[comma] = u'.';
    std::size_t d = s.find(u'.');
    if (d != std::u16string::npos) {
        s[d] = u',';
    } else {
        s += u",00";
        d = s.size() - 3;
    }
    s.resize(d + 3, u'0');
    return s;
}

std::u16string Units(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const bool utf16 = (data[0] & 1) != 0;
    std::int16_t caret;
    std::memcpy(&caret, data + 1, sizeof caret);
    const char* bytes = reinterpret_cast<const char*>(data + 3);
    const auto length = static_cast<qsizetype>(size - 3);
    const QString text = utf16 ? QString(reinterpret_cast<const QChar*>(bytes), length / 2)
                               : QString::fromUtf8(bytes, length);

    const vomb::ui::NormalizedField once = vomb::ui::NormalizeAmountField(text, caret);
    FUZZ_CHECK(Units(once.text) == Rules(Units(text)));
    const int end = static_cast<int>(once.text.size());
    FUZZ_CHECK(once.caret == std::clamp(static_cast<int>(caret), 0, end));

    // Normalised: the first separator is the comma, with exactly two characters after it.
    const qsizetype separator =
        std::min<qsizetype>(once.text.indexOf(u',') < 0 ? end : once.text.indexOf(u','),
                            once.text.indexOf(u'.') < 0 ? end : once.text.indexOf(u'.'));
    FUZZ_CHECK(separator < end && once.text[separator] == u',');
    FUZZ_CHECK(end == separator + 3);

    // A second run, as the nested change event makes it, changes nothing.
    FUZZ_CHECK(vomb::ui::NormalizeAmountField(once.text, once.caret) == once);
    return 0;
}
