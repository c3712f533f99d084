// Names, captions and units of the calculation's fields, as the window labels them.
#pragma once

#include <array>
#include <string_view>

#include "calc/taxes.h"

namespace vomb {

struct FieldInfo {
    std::string_view name;     // the control's name: pribil, npr, ...
    std::string_view caption;  // the row caption of the window
    std::string_view unit;     // "р." for roubles, "%" for percent
};

inline constexpr std::string_view kRoubles = "р.";
inline constexpr std::string_view kPercent = "%";

inline constexpr std::array<FieldInfo, kInputCount> kInputFields{{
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
}};

inline constexpr std::array<FieldInfo, kResultCount> kResultFields{{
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
}};

}  // namespace vomb
