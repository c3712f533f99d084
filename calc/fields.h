// The fields of the calculation: the eleven inputs and the twelve results, with the names,
// captions and units the window labels them by, and the two intermediate values X and S that the
// account shows between them. Every count of fields in vomb comes from the tables here.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "calc/amount.h"

namespace vomb {

// The inputs, in the slot order of the saved inputs file.
enum InputField : std::size_t {
    kPribil,
    kNp,
    kMb,
    kNds,
    kVicheti,
    kScpf,
    kNcpf,
    kEsv,
    kC1p,
    kC2p,
    kC3p
};

// The results, in the order they are computed and written.
enum ResultField : std::size_t {
    kNpr,
    kMbr,
    kBmor,
    kBmop,
    kSnds,
    kNb,
    kNdsr,
    kInr,
    kInp,
    kC1r,
    kC2r,
    kC3r
};

// The values the calculation forms between its results: X, what the profit tax leaves
// (pribil − npr), and S, the sum of the social contribution's weights (c1p + c2p + c3p).
enum IntermediateField : std::size_t { kX, kS };

struct FieldInfo {
    std::string_view name;     // the control's name: pribil, npr, ...
    std::string_view caption;  // the row caption of the window
    std::string_view unit;     // "р." for roubles, "%" for percent
};

inline constexpr std::string_view kRoubles = "р.";
inline constexpr std::string_view kPercent = "%";

// Each table in its enum's order.
inline constexpr auto kInputFields = std::to_array<FieldInfo>({
    {"pribil", "Прибыль", kRoubles},
    {"np", "НП", kPercent},
    {"mb", "Местн. бюджет", kPercent},
    {"nds", "НДС", kPercent},
    {"vicheti", "Вычеты", kRoubles},
    {"scpf", "Страховая ч. ПФ", kRoubles},
    {"ncpf", "Накопит. ч. ПФ", kRoubles},
    {"esv", "Единый соц. взнос", kRoubles},
    {"c1p", "Часть 1 соц. взноса", kPercent},
    {"c2p", "Часть 2 соц. взноса", kPercent},
    {"c3p", "Часть 3 соц. взноса", kPercent},
});

inline constexpr auto kResultFields = std::to_array<FieldInfo>({
    {"npr", "НП", kRoubles},
    {"mbr", "Местн. бюджет", kRoubles},
    {"bmor", "Бюджет муниц. обр.", kRoubles},
    {"bmop", "Бюджет муниц. обр.", kPercent},
    {"snds", "Сумма НДС", kRoubles},
    {"nb", "Налоговая база", kRoubles},
    {"ndsr", "НДС", kRoubles},
    {"inr", "Итого налогов", kRoubles},
    {"inp", "Итого налогов", kPercent},
    {"c1r", "Часть 1 соц. взноса", kRoubles},
    {"c2r", "Часть 2 соц. взноса", kRoubles},
    {"c3r", "Часть 3 соц. взноса", kRoubles},
});

inline constexpr auto kIntermediateFields = std::to_array<FieldInfo>({
    {"x", "X", kRoubles},
    {"s", "S", kPercent},
});

inline constexpr std::size_t kInputCount = kInputFields.size();
inline constexpr std::size_t kResultCount = kResultFields.size();
inline constexpr std::size_t kIntermediateCount = kIntermediateFields.size();
// A field added to an enum and not to its table, or the other way round, does not build.
static_assert(kC3p + 1 == kInputCount);
static_assert(kC3r + 1 == kResultCount);
static_assert(kS + 1 == kIntermediateCount);

// The texts of the inputs, as the window's fields or a batch line hold them, by InputField.
using InputTexts = std::array<std::string_view, kInputCount>;
// The results, by ResultField.
using TaxResults = std::array<Amount, kResultCount>;

}  // namespace vomb
