// Reading amounts from any bytes: a count or the conversion error with its exact message, never
// a crash; a count read back through its shortest and its display text gives the same count.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "calc/amount.h"
#include "calc/errors.h"
#include "fuzz_check.h"

namespace {

void CheckRoundTrip(vomb::Amount amount) {
    const std::string text = vomb::AmountToText(amount);
    FUZZ_CHECK(text.size() <= vomb::kMaxAmountTextLength);
    FUZZ_CHECK(vomb::TryTextToAmount(text) == amount);
    const std::string display = vomb::AmountToDisplayText(amount);
    FUZZ_CHECK(display.size() <= vomb::kMaxAmountTextLength);
    FUZZ_CHECK(display.rfind(text, 0) == 0);  // the display text only appends zeros
    FUZZ_CHECK(vomb::TryTextToAmount(display) == amount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<vomb::Amount> amount = vomb::TryTextToAmount(text);
    try {
        const vomb::Amount thrown_form = vomb::TextToAmount(text);
        FUZZ_CHECK(amount == thrown_form);
    } catch (const vomb::EConvertError& e) {
        FUZZ_CHECK(!amount);
        FUZZ_CHECK(e.Message() ==
                   "'" + std::string(text) + "' is not a valid floating point value");
    }
    if (amount) CheckRoundTrip(*amount);

    // The same bytes as a count: every count writes and reads back.
    if (size >= 8) {
        std::int64_t count;
        std::memcpy(&count, data, sizeof count);
        CheckRoundTrip(vomb::Amount(count));
    }
    return 0;
}
