// The calculation on eleven arbitrary texts (the input split at tabs; missing texts are 0,00):
// twelve results or one of the four errors with its message, and on success the parts add up to
// their wholes exactly.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/amount.h"
#include "calc/errors.h"
#include "calc/taxes.h"
#include "fuzz_check.h"

namespace {

__extension__ using Wide = __int128;

Wide W(vomb::Amount a) {
    return a.count();
}

bool IsHundredths(vomb::Amount a) {
    return a.count() % 100 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vomb;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    InputTexts texts;
    texts.fill("0,00");
    std::size_t start = 0;
    for (std::size_t field = 0; field < kInputCount && start <= input.size(); ++field) {
        const std::size_t tab = input.find('\t', start);
        const std::size_t end = tab == std::string_view::npos ? input.size() : tab;
        texts[field] = input.substr(start, end - start);
        start = end + 1;
    }

    // The first text that is no amount, in the order of conversion: np and mb come last, and mb
    // only after the profit tax has been computed.
    constexpr std::array<InputField, kInputCount> kOrder = {
        kPribil, kNds, kVicheti, kScpf, kNcpf, kEsv, kC1p, kC2p, kC3p, kNp, kMb};
    std::optional<InputField> first_bad;
    for (const InputField field : kOrder) {
        if (!TryTextToAmount(texts[field])) {
            first_bad = field;
            break;
        }
    }

    TaxResults r;
    try {
        r = CalculateTaxes(texts);
    } catch (const EConvertError& e) {
        FUZZ_CHECK(first_bad.has_value());
        FUZZ_CHECK(e.Message() ==
                   "'" + std::string(texts[*first_bad]) + "' is not a valid floating point value");
        return 0;
    } catch (const EInvalidOp& e) {
        FUZZ_CHECK(e.Message() == "Invalid floating point operation");
        FUZZ_CHECK(!first_bad || *first_bad == kMb);
        return 0;
    } catch (const EZeroDivide& e) {
        FUZZ_CHECK(e.Message() == "Floating point division by zero");
        FUZZ_CHECK(!first_bad);
        // Only a VAT rate of -100 % divides by zero.
        FUZZ_CHECK(TryTextToAmount(texts[kNds]) == Amount(-1000000));
        return 0;
    }
    FUZZ_CHECK(!first_bad);
    // EOverflow, or anything else, escapes and is reported as a crash: products of two counts
    // and their quotients stay far inside the working format.

    const Amount pribil = TextToAmount(texts[kPribil]);
    const Amount esv = TextToAmount(texts[kEsv]);
    FUZZ_CHECK(W(r[kNpr]) + W(r[kSnds]) + W(r[kNb]) == W(pribil));
    FUZZ_CHECK(W(r[kMbr]) + W(r[kBmor]) == W(r[kNpr]));
    FUZZ_CHECK(W(r[kC1r]) + W(r[kC2r]) + W(r[kC3r]) == W(esv));
    FUZZ_CHECK(W(r[kBmop]) == W(TextToAmount(texts[kNp])) - W(TextToAmount(texts[kMb])));
    FUZZ_CHECK(W(r[kNdsr]) == W(r[kSnds]) - W(TextToAmount(texts[kVicheti])));
    for (const ResultField rounded : {kNpr, kMbr, kSnds, kInp, kC1r, kC2r}) {
        FUZZ_CHECK(IsHundredths(r[rounded]));
    }
    if (pribil.count() <= 0) FUZZ_CHECK(r[kInp] == Amount());
    // Pure: the same texts give the same results again.
    FUZZ_CHECK(CalculateTaxes(texts) == r);
    return 0;
}
