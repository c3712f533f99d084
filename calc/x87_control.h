// The x87 control word, read and written with the unit's own instructions: no C library has to
// provide them (glibc's <fpu_control.h> does, mingw-w64's runtime does not).
#pragma once

#include <cstdint>

namespace vomb::x87 {

// The precision-control field (bits 8 and 9) and its three settings.
inline constexpr std::uint16_t kPrecisionField = 0x0300;
inline constexpr std::uint16_t kPrecision24 = 0x0000;
inline constexpr std::uint16_t kPrecision53 = 0x0200;
inline constexpr std::uint16_t kPrecision64 = 0x0300;

inline std::uint16_t ControlWord() noexcept {
    std::uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

// Clears the exception flags without waiting: flags left pending under an exception that loaded
// code has unmasked would otherwise trap at the next waiting instruction, fldcw included.
inline void ClearExceptions() noexcept {
    __asm__ volatile("fnclex");
}

inline void SetControlWord(std::uint16_t word) noexcept {
    __asm__ volatile("fldcw %0" : : "m"(word));
}

// Puts `precision` (one of the kPrecision values) into the control word, leaving the rest.
inline void SetPrecision(std::uint16_t precision) noexcept {
    SetControlWord(static_cast<std::uint16_t>((ControlWord() & ~kPrecisionField) | precision));
}

}  // namespace vomb::x87
