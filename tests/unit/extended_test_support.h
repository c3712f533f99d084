// Working values to and from long double in the tests, exact on every processor: with the x87
// unit long double is the working format itself, and elsewhere long double (binary128) holds
// every value of the format.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "calc/working_format.h"

namespace vomb {

#if VOMB_PORTABLE_ARITHMETIC
inline long double ToLongDouble(Extended x) {
    const bool negative = (x.sign_exponent() & Extended::kSignBit) != 0;
    const int biased = x.sign_exponent() & Extended::kExponentMask;
    long double magnitude;
    if (biased == Extended::kExponentMask) {
        magnitude = x.significand() == Extended::kIntegerBit ? HUGE_VALL : NAN;
    } else {
        magnitude = std::ldexp(static_cast<long double>(x.significand()),
                               std::max(biased, 1) - Extended::kBias - 63);
    }
    return negative ? -magnitude : magnitude;
}

// `v` must hold a value of the working format (64 significant bits at most).
inline Extended FromLongDouble(long double v) {
    if (std::isnan(v)) return Extended::FromBits(0xffff, 0xc000000000000000);
    if (std::isinf(v))
        return v > 0 ? Extended::FromBits(0x7fff, Extended::kIntegerBit)
                     : Extended::FromBits(0xffff, Extended::kIntegerBit);
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(v), &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    return portable::FromSignificand(std::signbit(v), significand, exponent - 64);
}
#else
inline long double ToLongDouble(Extended x) {
    return x;
}
inline Extended FromLongDouble(long double v) {
    return v;
}
#endif

}  // namespace vomb
