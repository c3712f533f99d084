// The calculation core checked against the MPFR model of oracle_model.h, operation by operation
// and end to end, on seeded random operands drawn to hit ties at the count and at the hundredths,
// both ends of the range, and zero.
//
// VOMB_ORACLE_SEED changes the seed and VOMB_ORACLE_CASES the number of cases per operation
// (a million by default). A mismatch prints its operands as C++ that can be pasted into a test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "calc/account.h"
#include "calc/amount.h"
#include "calc/errors.h"
#include "calc/fields.h"
#include "calc/taxes.h"
#include "calc/working_format.h"
#include "extended_test_support.h"
#include "oracle_model.h"
#include "seeded_test_support.h"

namespace vomb {
namespace {

using oracle::Ext;
using oracle::Fault;
__extension__ using Wide = __int128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::uint64_t Seed() {
    return EnvironmentNumber("VOMB_ORACLE_SEED", 20240601);
}

std::int64_t Cases() {
    return static_cast<std::int64_t>(EnvironmentNumber("VOMB_ORACLE_CASES", 1000000));
}

// ---- Pasteable operands -----------------------------------------------------------------------

std::string PasteCount(std::int64_t count) {
    if (count == kMin) return "Amount::Min()";
    return "Amount(" + std::to_string(count) + ")";
}

std::string PasteExtended(long double x) {
    if (std::isnan(x)) return "std::numeric_limits<Extended>::quiet_NaN()";
    if (std::isinf(x))
        return x > 0 ? "std::numeric_limits<Extended>::infinity()"
                     : "-std::numeric_limits<Extended>::infinity()";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%LaL", x);
    return buffer;
}

std::string PasteText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u >= 32 && u < 127) {
            out += c;
        } else {
            char octal[8];  // always three digits, so a following digit cannot join the escape
            std::snprintf(octal, sizeof octal, "\\%03o", u);
            out += octal;
        }
    }
    return out + "\"";
}

std::string PasteOutcome(Fault fault, const std::string& value) {
    return fault == Fault::kNone ? value : oracle::FaultName(fault);
}

// Runs `step` and names the error it raised, as the model names its faults.
Fault CoreFault(const std::function<void()>& step) {
    try {
        step();
    } catch (const EConvertError&) {
        return Fault::kConvert;
    } catch (const EInvalidOp&) {
        return Fault::kInvalidOp;
    } catch (const EZeroDivide&) {
        return Fault::kZeroDivide;
    } catch (const EOverflow&) {
        return Fault::kOverflow;
    }
    return Fault::kNone;
}

// ---- Operands ---------------------------------------------------------------------------------

class Draw : public SeededRandom {
  public:
    explicit Draw(std::uint64_t salt) : SeededRandom(Seed() * 1000003 + salt) {}

    std::int64_t Sign(std::int64_t magnitude) { return OneIn(2) ? -magnitude : magnitude; }

    // Any count, weighted towards both range ends, zero, small values and every magnitude.
    std::int64_t Count() {
        switch (Below(8)) {
            case 0:
                return static_cast<std::int64_t>(Bits());
            case 1:
                return kMax - static_cast<std::int64_t>(Below(100000));
            case 2:
                return kMin + static_cast<std::int64_t>(Below(100000));
            case 3:
                return static_cast<std::int64_t>(Below(2001)) - 1000;
            case 4:
                return 0;
            default:
                return Magnitude(63);
        }
    }

    // A signed value of a random bit length up to `bits`.
    std::int64_t Magnitude(int bits) {
        const auto length = static_cast<int>(Below(static_cast<std::uint64_t>(bits) + 1));
        const std::uint64_t mask = length == 0 ? 0 : (~std::uint64_t{0} >> (64 - length));
        return Sign(static_cast<std::int64_t>(Bits() & mask));
    }

    // Whole kopecks of money, up to about 10^`digits` roubles.
    std::int64_t Money(int digits) {
        std::uint64_t limit = 1;
        for (int d = 0; d < 1 + static_cast<int>(Below(static_cast<std::uint64_t>(digits))); ++d)
            limit *= 10;
        return Sign(static_cast<std::int64_t>(Below(limit * 100) * 100));
    }

    // A rate in percent with two decimals: mostly 0 … 200 %, sometimes negative.
    std::int64_t Rate() {
        if (OneIn(8)) return static_cast<std::int64_t>(Below(5)) * 100000;  // 0, 10, 20, 30, 40 %
        const auto rate = static_cast<std::int64_t>(Below(20001)) * 100;
        return OneIn(10) ? -rate : rate;
    }

    // x with |x| <= limit and x ≡ x0 (mod step), or none when there is no such x.
    std::optional<std::int64_t> OnProgression(Wide x0, Wide step, Wide limit) {
        const Wide span = limit / step;  // how many steps fit on each side
        if (span == 0)
            return x0 <= limit ? std::optional<std::int64_t>(static_cast<std::int64_t>(x0))
                               : std::nullopt;
        const auto t = static_cast<Wide>(Below(static_cast<std::uint64_t>(2 * span + 1))) - span;
        const Wide x = x0 + t * step;
        if (x > limit || x < -limit) return std::nullopt;
        return static_cast<std::int64_t>(x);
    }
};

// Solves a·x ≡ r (mod m) for m < 2^62: the least non-negative x and the step between solutions.
std::optional<std::pair<Wide, Wide>> SolveCongruence(Wide a, Wide r, Wide m) {
    a %= m;
    if (a < 0) a += m;
    r %= m;
    if (r < 0) r += m;
    Wide old_r = a, cur_r = m, old_s = 1, cur_s = 0;
    while (cur_r != 0) {
        const Wide q = old_r / cur_r;
        old_r -= q * cur_r;
        std::swap(old_r, cur_r);
        old_s -= q * cur_s;
        std::swap(old_s, cur_s);
    }
    const Wide g = old_r;  // a·old_s ≡ g (mod m)
    if (g == 0 || r % g != 0) return std::nullopt;
    const Wide step = m / g;
    Wide x = (old_s % step) * ((r / g) % step) % step;
    if (x < 0) x += step;
    return std::pair{x, step};
}

// A multiplier x of the fixed factor `a` such that a·x / den lands `kind` of a tie:
// 0 the count, 1 the hundredths, 2 the count just below a hundredths tie (rounding twice).
// Sometimes one count off, so that both sides of each tie are visited.
std::optional<std::int64_t> TieOperand(Draw& draw, std::int64_t a, std::int64_t den, int kind,
                                       Wide limit) {
    std::optional<std::pair<Wide, Wide>> solution;
    switch (kind) {
        case 0:  // a·x/den = c + 1/2
            solution = SolveCongruence(Wide{2} * a, den, Wide{2} * den);
            break;
        case 1:  // a·x/den = 100q + 50
            solution = SolveCongruence(a, Wide{50} * den, Wide{100} * den);
            break;
        default:  // a·x/den = 100q + 49.5 or 100q + 50.5
            solution =
                SolveCongruence(Wide{2} * a, Wide{draw.OneIn(2) ? 99 : 101} * den, Wide{200} * den);
            break;
    }
    if (!solution) return std::nullopt;
    auto x = draw.OnProgression(solution->first, solution->second, limit);
    if (x && draw.OneIn(8)) *x += draw.OneIn(2) ? 1 : -1;
    return x;
}

// The exact quotient product/den lies on a tie at the count, or exactly between two hundredths.
bool IsTie(Wide product, Wide den) {
    const Wide at_count = (2 * product) % (2 * den);
    const Wide at_hundredths = product % (100 * den);
    return at_count == den || at_count == -den || at_hundredths == 50 * den ||
           at_hundredths == -50 * den;
}

class Oracle : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        InstallArithmeticSettings();
        oracle::InstallExtendedFormat();
        std::printf("oracle: seed %llu, %lld cases per operation\n",
                    static_cast<unsigned long long>(Seed()), static_cast<long long>(Cases()));
    }
};

// ---- Single operations ------------------------------------------------------------------------

TEST_F(Oracle, ProductsOfTwoCounts) {
    Draw draw(1);
    Mismatches mismatches(Seed());
    std::int64_t binary_ties = 0;
    for (std::int64_t i = 0; i < Cases(); ++i) {
        std::int64_t a = draw.Count();
        std::int64_t b = draw.Count();
        if (draw.OneIn(4)) {
            // Two odd factors whose product has exactly 65 significant bits end in a tie at the
            // last binary digit of the format.
            const int bits_a = 2 + static_cast<int>(draw.Below(62));
            const int bits_b = 65 - bits_a;
            const auto odd = [&](int bits) {
                const std::uint64_t top = std::uint64_t{1} << (bits - 1);
                return static_cast<std::int64_t>((draw.Bits() & (top - 1)) | top | 1);
            };
            a = draw.Sign(odd(bits_a));
            b = draw.Sign(odd(bits_b));
            ++binary_ties;
        }
        const long double core =
            ToLongDouble(Multiply(ToExtended(Amount(a)), ToExtended(Amount(b))));
        const Ext model = oracle::Mul(Ext(a), Ext(b));
        if (!model.Equals(core)) {
            mismatches.Add("Multiply(ToExtended(" + PasteCount(a) + "), ToExtended(" +
                           PasteCount(b) + ")) gave " + PasteExtended(core) + ", the model " +
                           PasteExtended(model.ToLongDouble()));
        }
    }
    EXPECT_GT(binary_ties, Cases() / 8);
}

TEST_F(Oracle, QuotientsOfProductsByCounts) {
    Draw draw(2);
    Mismatches mismatches(Seed());
    for (std::int64_t i = 0; i < Cases(); ++i) {
        const Ext product = oracle::Mul(Ext(draw.Count()), Ext(draw.Count()));
        const long double numerator = draw.OneIn(50) ? 0.0L : product.ToLongDouble();
        const std::int64_t d = draw.OneIn(50) ? 0 : draw.Count();
        long double core = 0;
        const Fault core_fault = CoreFault(
            [&] { core = ToLongDouble(Divide(FromLongDouble(numerator), ToExtended(Amount(d)))); });
        Ext model;
        const Fault model_fault = oracle::DivFault(Ext::FromLongDouble(numerator), Ext(d), model);
        if (core_fault != model_fault || (core_fault == Fault::kNone && !model.Equals(core))) {
            mismatches.Add("Divide(" + PasteExtended(numerator) + ", ToExtended(" + PasteCount(d) +
                           ")) gave " + PasteOutcome(core_fault, PasteExtended(core)) +
                           ", the model " +
                           PasteOutcome(model_fault, PasteExtended(model.ToLongDouble())));
        }
    }
}

TEST_F(Oracle, StoreToACountWithItsRangeCheck) {
    Draw draw(3);
    Mismatches mismatches(Seed());
    std::int64_t ties = 0;
    for (std::int64_t i = 0; i < Cases(); ++i) {
        // A count scaled by 2^-j: halves and quarters on both sides of both range ends, and
        // values beyond the range scaled up.
        long double value;
        switch (draw.Below(4)) {
            case 0:
                value = std::ldexp(static_cast<long double>(draw.Count()),
                                   -static_cast<int>(draw.Below(3)));
                break;
            case 1:
                value = std::ldexp(static_cast<long double>(draw.Magnitude(40)), -1);
                break;
            case 2:
                value = std::ldexp(static_cast<long double>(draw.Count()), 1) +
                        (draw.OneIn(2) ? 0.5L : -0.5L) * static_cast<long double>(draw.Below(3));
                break;
            default:
                value = oracle::Div(Ext(draw.Count()), Ext(draw.Magnitude(20) | 1)).ToLongDouble();
                break;
        }
        if (value - std::floor(value) == 0.5L) ++ties;
        std::int64_t core = 0;
        const Fault core_fault = CoreFault([&] { core = StoreAsAmount(FromLongDouble(value)).count(); });
        const auto model = oracle::StoreCount(Ext::FromLongDouble(value));
        const Fault model_fault = model ? Fault::kNone : Fault::kInvalidOp;
        if (core_fault != model_fault || (model && core != *model)) {
            mismatches.Add("StoreAsAmount(" + PasteExtended(value) + ") gave " +
                           PasteOutcome(core_fault, PasteCount(core)) + ", the model " +
                           PasteOutcome(model_fault, model ? PasteCount(*model) : ""));
        }
    }
    EXPECT_GT(ties, Cases() / 10);
}

TEST_F(Oracle, RoundToHundredths) {
    Draw draw(4);
    Mismatches mismatches(Seed());
    for (std::int64_t i = 0; i < Cases(); ++i) {
        std::int64_t count = draw.Count();
        // Every other case sits on a tie between two hundredths, or one count beside it.
        if (draw.OneIn(2) && count > kMin + 200 && count < kMax - 200) {
            count = count / 100 * 100 + 50 + static_cast<std::int64_t>(draw.Below(3)) - 1;
        }
        const std::int64_t core = RoundToHundredths(Amount(count)).count();
        const std::int64_t model = oracle::RoundToHundredths(count);
        if (core != model) {
            mismatches.Add("RoundToHundredths(" + PasteCount(count) + ") gave " + PasteCount(core) +
                           ", the model " + PasteCount(model));
        }
    }
}

// ---- The chains of the calculation --------------------------------------------------------------

TEST_F(Oracle, PercentOfThenRoundToHundredths) {
    Draw draw(5);
    Mismatches mismatches(Seed());
    std::int64_t ties = 0;
    for (std::int64_t i = 0; i < Cases(); ++i) {
        std::int64_t rate = draw.Rate();
        std::int64_t amount = draw.Money(15);
        switch (draw.Below(8)) {
            case 0:
            case 1:
            case 2: {  // ties at the count, at the hundredths and on the way to both
                if (draw.OneIn(4)) rate = draw.Magnitude(24);
                if (rate == 0) rate = 1;
                if (auto x = TieOperand(draw, rate, 1000000, static_cast<int>(draw.Below(3)),
                                        Wide{kMax} / 2)) {
                    amount = *x;
                }
                break;
            }
            case 3:  // the range ends
                amount = draw.OneIn(2) ? kMax - static_cast<std::int64_t>(draw.Below(1000))
                                       : kMin + static_cast<std::int64_t>(draw.Below(1000));
                rate = 1000000 + static_cast<std::int64_t>(draw.Below(21)) - 10;
                if (draw.OneIn(2)) rate = -rate;
                break;
            case 4:
                rate = draw.Count();
                amount = draw.Count();
                break;
            default:
                break;
        }
        if (IsTie(Wide{rate} * amount, 1000000)) ++ties;

        std::int64_t core = 0;
        const Fault core_fault =
            CoreFault([&] { core = PercentOf(Amount(rate), Amount(amount)).count(); });
        std::int64_t model = 0;
        const Fault model_fault = oracle::PercentOf(rate, amount, model);
        const std::string call = "PercentOf(" + PasteCount(rate) + ", " + PasteCount(amount) + ")";
        if (core_fault != model_fault || (model_fault == Fault::kNone && core != model)) {
            mismatches.Add(call + " gave " + PasteOutcome(core_fault, PasteCount(core)) +
                           ", the model " + PasteOutcome(model_fault, PasteCount(model)));
            continue;
        }
        if (core_fault != Fault::kNone) continue;
        const std::int64_t rounded = RoundToHundredths(Amount(core)).count();
        if (rounded != oracle::RoundToHundredths(model)) {
            mismatches.Add("RoundToHundredths(" + call + ") gave " + PasteCount(rounded) +
                           ", the model " + PasteCount(oracle::RoundToHundredths(model)));
        }
    }
    EXPECT_GT(ties, Cases() / 20);
}

// One quotient chain of the calculation run on the core's operations and on the model, compared
// after every step. `steps` describes the chain in the model's terms.
struct ChainStep {
    enum Kind { kMul, kDiv } kind;
    long double operand;  // a count, or a value already formed in the working format
};

long double Count(std::int64_t count) {
    return static_cast<long double>(count);  // exact: the format holds every count
}

void CompareChain(Mismatches& mismatches, const std::string& name, std::int64_t first,
                  const std::vector<ChainStep>& steps) {
    std::string trail = "ToExtended(" + PasteCount(first) + ")";
    Extended core = ToExtended(Amount(first));
    Ext model(first);
    for (const ChainStep& step : steps) {
        const Extended operand = FromLongDouble(step.operand);
        const Ext model_operand = Ext::FromLongDouble(step.operand);
        Fault core_fault = Fault::kNone;
        Fault model_fault = Fault::kNone;
        switch (step.kind) {
            case ChainStep::kMul:
                core_fault = CoreFault([&] { core = Multiply(core, operand); });
                model_fault = oracle::MulFault(Ext(model), model_operand, model);
                trail = "Multiply(" + trail + ", " + PasteExtended(step.operand) + ")";
                break;
            case ChainStep::kDiv:
                core_fault = CoreFault([&] { core = Divide(core, operand); });
                model_fault = oracle::DivFault(Ext(model), model_operand, model);
                trail = "Divide(" + trail + ", " + PasteExtended(step.operand) + ")";
                break;
        }
        if (core_fault != model_fault ||
            (core_fault == Fault::kNone && !model.Equals(ToLongDouble(core)))) {
            mismatches.Add(name + ": " + trail + " gave " +
                           PasteOutcome(core_fault, PasteExtended(ToLongDouble(core))) +
                           ", the model " +
                           PasteOutcome(model_fault, PasteExtended(model.ToLongDouble())));
            return;
        }
        if (core_fault != Fault::kNone) return;
    }
    std::int64_t stored = 0;
    const Fault core_fault = CoreFault([&] { stored = StoreAsAmount(core).count(); });
    const auto model_stored = oracle::StoreCount(model);
    const Fault model_fault = model_stored ? Fault::kNone : Fault::kInvalidOp;
    if (core_fault != model_fault || (model_stored && stored != *model_stored)) {
        mismatches.Add(name + ": StoreAsAmount(" + trail + ") gave " +
                       PasteOutcome(core_fault, PasteCount(stored)) + ", the model " +
                       PasteOutcome(model_fault, model_stored ? PasteCount(*model_stored) : ""));
        return;
    }
    if (!model_stored) return;
    const std::int64_t rounded = RoundToHundredths(Amount(stored)).count();
    if (rounded != oracle::RoundToHundredths(*model_stored)) {
        mismatches.Add(name + ": RoundToHundredths(" + PasteCount(stored) + ") gave " +
                       PasteCount(rounded));
    }
}

// snds: X × nds ÷ (nds + 1 000 000).
TEST_F(Oracle, VatQuotientChain) {
    Draw draw(6);
    Mismatches mismatches(Seed());
    std::int64_t ties = 0;
    for (std::int64_t i = 0; i < Cases(); ++i) {
        std::int64_t nds = draw.Rate();
        std::int64_t x = draw.Money(15);
        switch (draw.Below(8)) {
            case 0:
            case 1:
            case 2:
                // Not every rate admits a tie; the usual ones and most others do.
                for (int attempt = 0; attempt < 8; ++attempt, nds = draw.Rate()) {
                    if (nds + 1000000 == 0) continue;
                    if (auto tie = TieOperand(draw, nds, nds + 1000000,
                                              static_cast<int>(draw.Below(3)), Wide{1} << 62)) {
                        x = *tie;
                        break;
                    }
                }
                break;
            case 3:  // -100 %: a division by zero, or zero by zero
                nds = -1000000;
                if (draw.OneIn(2)) x = 0;
                break;
            case 4:
                x = draw.Count();
                nds = draw.OneIn(2) ? draw.Count() : draw.Magnitude(40);
                break;
            default:
                break;
        }
        if (Wide{nds} + 1000000 != 0 && IsTie(Wide{x} * nds, Wide{nds} + 1000000)) ++ties;
        // The divisor nds + 100 % is itself formed in the working format (checked on its own
        // below).
        const long double divisor = oracle::Add(Ext(nds), Ext(1000000)).ToLongDouble();
        CompareChain(mismatches, "snds", x,
                     {{ChainStep::kMul, Count(nds)}, {ChainStep::kDiv, divisor}});
    }
    EXPECT_GT(ties, Cases() / 20);
}

// The divisor of the VAT quotient is formed in the working format as well.
TEST_F(Oracle, VatDivisor) {
    Draw draw(7);
    Mismatches mismatches(Seed());
    for (std::int64_t i = 0; i < Cases(); ++i) {
        const std::int64_t nds = draw.Count();
        const long double core = ToLongDouble(ToExtended(Amount(nds)) + 1000000);
        const Ext model = oracle::Add(Ext(nds), Ext(1000000));
        if (!model.Equals(core)) {
            mismatches.Add("ToExtended(" + PasteCount(nds) + ") + 1000000 gave " +
                           PasteExtended(core) + ", the model " +
                           PasteExtended(model.ToLongDouble()));
        }
    }
}

// inp: inr × 100 ÷ pribil × 10 000, only for a positive profit.
TEST_F(Oracle, TotalPercentageChain) {
    Draw draw(8);
    Mismatches mismatches(Seed());
    std::int64_t ties = 0;
    for (std::int64_t i = 0; i < Cases(); ++i) {
        std::int64_t pribil = std::abs(draw.Money(12)) + 100;
        std::int64_t inr = draw.Money(12);
        switch (draw.Below(6)) {
            case 0:
            case 1:
            case 2:
                // A tie at the count needs more factors of two in the profit than 10^6 has.
                for (int attempt = 0; attempt < 8; ++attempt) {
                    if (auto tie = TieOperand(draw, 1000000, pribil,
                                              static_cast<int>(draw.Below(3)), Wide{kMax} / 2)) {
                        inr = *tie;
                        break;
                    }
                    pribil = static_cast<std::int64_t>(draw.Below(1000000000) + 1)
                             << draw.Below(12);
                }
                break;
            case 3:  // a tiny profit against a large total leaves the range
                pribil = 1 + static_cast<std::int64_t>(draw.Below(10000));
                inr = draw.Magnitude(63);
                break;
            case 4:
                pribil = draw.Count();
                if (pribil <= 0) pribil = kMax - static_cast<std::int64_t>(draw.Below(1000));
                inr = draw.Count();
                break;
            default:
                break;
        }
        if (IsTie(Wide{inr} * 1000000, pribil)) ++ties;
        CompareChain(
            mismatches, "inp", inr,
            {{ChainStep::kMul, 100}, {ChainStep::kDiv, Count(pribil)}, {ChainStep::kMul, 10000}});
    }
    EXPECT_GT(ties, Cases() / 20);
}

// c1r and c2r: weight × esv ÷ S, only for a positive S.
TEST_F(Oracle, ContributionShareChain) {
    Draw draw(9);
    Mismatches mismatches(Seed());
    std::int64_t ties = 0;
    for (std::int64_t i = 0; i < Cases(); ++i) {
        const std::int64_t weight = draw.Rate();
        std::int64_t split = std::abs(weight) + std::abs(draw.Rate()) + std::abs(draw.Rate());
        if (split == 0) split = 100;
        std::int64_t esv = draw.Money(12);
        switch (draw.Below(6)) {
            case 0:
            case 1:
            case 2:
                if (auto tie = TieOperand(draw, weight, split, static_cast<int>(draw.Below(3)),
                                          Wide{kMax} / 4)) {
                    esv = *tie;
                }
                break;
            case 3:
                esv = draw.Count();
                split = draw.OneIn(2) ? 1 + static_cast<std::int64_t>(draw.Below(1000)) : kMax;
                break;
            default:
                break;
        }
        if (IsTie(Wide{weight} * esv, split)) ++ties;
        CompareChain(mismatches, "c1r", weight,
                     {{ChainStep::kMul, Count(esv)}, {ChainStep::kDiv, Count(split)}});
    }
    EXPECT_GT(ties, Cases() / 20);
}

// ---- Reading amounts --------------------------------------------------------------------------

// A random text: up to 50 digits around an optional comma, an optional exponent, spaces and sign,
// sometimes one flaw that must make it fail.
std::string DrawText(Draw& draw) {
    std::string text(draw.OneIn(8) ? draw.Below(3) : 0, ' ');
    switch (draw.Below(6)) {
        case 0:
            text += '-';
            break;
        case 1:
            text += '+';
            break;
        default:
            break;
    }
    std::string digits;
    std::int64_t fraction_digits = 0;
    if (draw.OneIn(3)) {
        // A count with four decimals and a fifth and more that tie or nearly tie.
        const std::string count = oracle::CountText(std::abs(draw.Count() / 16 * 16 + 1) / 2);
        std::string whole = count.substr(0, count.find(','));
        std::string fraction =
            count.find(',') == std::string::npos ? "" : count.substr(count.find(',') + 1);
        fraction.resize(4, '0');
        fraction += draw.OneIn(4) ? "4999" : draw.OneIn(3) ? "5001" : "5";
        fraction.append(draw.Below(20), '0');
        text += whole + "," + fraction;
    } else {
        const auto length = static_cast<std::int64_t>(draw.Below(51));
        for (std::int64_t d = 0; d < length; ++d) {
            digits += static_cast<char>('0' + draw.Below(10));
            if (d == 0 && draw.OneIn(2)) digits[0] = static_cast<char>('1' + draw.Below(9));
        }
        fraction_digits =
            length == 0
                ? 0
                : static_cast<std::int64_t>(draw.Below(static_cast<std::uint64_t>(length) + 1));
        const bool comma = fraction_digits > 0 || draw.OneIn(3) || length == 0;
        text += digits.substr(0, static_cast<std::size_t>(length - fraction_digits));
        if (comma) text += ',' + digits.substr(static_cast<std::size_t>(length - fraction_digits));
        if (!draw.OneIn(4)) {
            // An exponent that brings the value near the range of counts, or anywhere.
            std::int64_t exponent;
            if (draw.OneIn(4)) {
                exponent = static_cast<std::int64_t>(draw.Below(10000)) - 5000;
            } else {
                const auto whole = length - fraction_digits;
                exponent = static_cast<std::int64_t>(draw.Below(27)) - 8 - whole;
            }
            text += draw.OneIn(2) ? 'E' : 'e';
            if (exponent < 0)
                text += '-';
            else if (draw.OneIn(3))
                text += '+';
            text += std::to_string(std::abs(exponent));
        }
    }
    text.append(draw.OneIn(8) ? draw.Below(3) : 0, ' ');
    if (draw.OneIn(12)) {
        // One flaw: a character no amount may hold at that place.
        static constexpr std::string_view kFlaws = "\t.,-+e x";
        const char flaw = kFlaws[draw.Below(kFlaws.size())];
        text.insert(draw.Below(text.size() + 1), 1, flaw);
    }
    return text;
}

TEST_F(Oracle, TextToAmount) {
    Draw draw(10);
    Mismatches mismatches(Seed());
    std::int64_t read = 0;
    for (std::int64_t i = 0; i < Cases(); ++i) {
        const std::string text = DrawText(draw);
        const std::optional<Amount> core = TryTextToAmount(text);
        const std::optional<std::int64_t> model = oracle::TextToCount(text);
        if (core.has_value() != model.has_value() || (core && core->count() != *model)) {
            mismatches.Add("TryTextToAmount(" + PasteText(text) + ") gave " +
                           (core ? PasteCount(core->count()) : "nothing") + ", the model " +
                           (model ? PasteCount(*model) : "nothing"));
            continue;
        }
        read += model.has_value();
        // The throwing form gives the same value or the exact message.
        if (i % 64 == 0) {
            try {
                const Amount a = TextToAmount(text);
                if (!model || a.count() != *model)
                    mismatches.Add("TextToAmount(" + PasteText(text) + ")");
            } catch (const EConvertError& e) {
                if (model || e.Message() != "'" + text + "' is not a valid floating point value") {
                    mismatches.Add("TextToAmount(" + PasteText(text) + ") threw " + e.Message());
                }
            }
        }
    }
    // Both outcomes must be common, or the texts test too little.
    EXPECT_GT(read, Cases() / 4);
    EXPECT_LT(read, Cases() * 9 / 10);
}

// Every constant of the three-step scaling, and every scale from 10^-5200 to 10^5003 (an exponent
// of 4999 is the largest the reading lets through) applied to numbers of 1 to 20 digits.
TEST_F(Oracle, EveryPowerOfTenAndEveryScale) {
    Mismatches mismatches(Seed());
    std::vector<unsigned> constants;
    for (unsigned n = 0; n < 32; ++n) constants.push_back(n);
    for (unsigned j = 1; j < 16; ++j) constants.push_back(32 * j);
    for (unsigned q = 1; q < 10; ++q) constants.push_back(512 * q);
    for (const unsigned n : constants) {
        if (!oracle::PowerOfTen(n).Equals(ToLongDouble(PowerOfTen(n)))) {
            mismatches.Add("PowerOfTen(" + std::to_string(n) + ") is " +
                           PasteExtended(ToLongDouble(PowerOfTen(n))) + ", correctly rounded " +
                           PasteExtended(oracle::PowerOfTen(n).ToLongDouble()));
        }
    }

    Draw draw(11);
    for (std::int64_t k = -5200; k <= 5003; ++k) {
        for (int sample = 0; sample < 24; ++sample) {
            std::string digits = std::to_string(draw.Bits() >> draw.Below(64));
            if (sample < 4) digits = std::string(1, static_cast<char>('1' + sample));
            // k = 4 + exponent - fraction digits; keep the exponent within what is read.
            std::int64_t exponent = k - 4;
            std::int64_t fraction = 0;
            if (exponent < -4999) {
                fraction = -4999 - exponent;
                exponent = -4999;
            }
            const std::string text = digits + "," +
                                     std::string(static_cast<std::size_t>(fraction), '0') + "E" +
                                     std::to_string(exponent);
            const std::optional<Amount> core = TryTextToAmount(text);
            const std::optional<std::int64_t> model = oracle::TextToCount(text);
            if (core.has_value() != model.has_value() || (core && core->count() != *model)) {
                mismatches.Add("TryTextToAmount(\"" + text + "\") gave " +
                               (core ? PasteCount(core->count()) : "nothing") + ", the model " +
                               (model ? PasteCount(*model) : "nothing"));
            }
        }
    }
}

// ---- The whole calculation --------------------------------------------------------------------

// An input text: mostly money or rates with two decimals, sometimes any count, a text with more
// decimals or an exponent, a text that is no amount, or a VAT rate of -100 %.
std::string DrawInput(Draw& draw, std::size_t field) {
    const bool rate = field == kNp || field == kMb || field == kNds || field >= kC1p;
    switch (draw.Below(40)) {
        case 0:
            return oracle::CountText(draw.Count());
        case 1:
            return DrawText(draw);
        case 2:
            return "abc";
        case 3:
            return field == kNds ? "-100,00" : "0,00";
        case 4:
        case 5:
        case 6:
        case 7:
            return "0,00";
        default:
            return oracle::CountText(rate ? draw.Rate() : draw.Money(draw.OneIn(20) ? 15 : 8));
    }
}

// The whole calculation in the working format the process now uses, against the model.
void CompareWholeCalculation(std::uint64_t salt) {
    Draw draw(salt);
    Mismatches mismatches(Seed());
    std::int64_t succeeded = 0;
    // Each case reads eleven texts on the slow model; a fifth of the operation count keeps the
    // run short and still visits every step hundreds of thousands of times.
    const std::int64_t cases = std::max<std::int64_t>(Cases() / 5, 1);
    for (std::int64_t i = 0; i < cases; ++i) {
        std::array<std::string, kInputCount> inputs;
        for (std::size_t f = 0; f < kInputCount; ++f) inputs[f] = DrawInput(draw, f);
        InputTexts texts;
        std::array<std::string_view, kInputCount> model_texts;
        for (std::size_t f = 0; f < kInputCount; ++f) texts[f] = model_texts[f] = inputs[f];

        const oracle::Calculation model = oracle::Calculate(model_texts);
        std::string core_outcome;
        TaxResults results{};
        Fault core_fault = Fault::kNone;
        std::string message;
        try {
            results = CalculateTaxes(texts);
        } catch (const Exception& e) {
            core_fault = CoreFault([&] { throw; });
            message = e.Message();
        }
        std::string expected_message;
        if (model.fault == Fault::kConvert) {
            expected_message = "'" + model.bad_text + "' is not a valid floating point value";
        }
        bool same = core_fault == model.fault;
        if (same && model.fault == Fault::kConvert) same = message == expected_message;
        if (same && model.fault == Fault::kNone) {
            for (std::size_t r = 0; r < kResultCount; ++r)
                same = same && results[r].count() == model.results[r];
        }
        if (same) {
            succeeded += model.fault == Fault::kNone;
            continue;
        }
        std::ostringstream report;
        report << "CalculateTaxes({";
        for (std::size_t f = 0; f < kInputCount; ++f)
            report << (f ? ", " : "") << PasteText(inputs[f]);
        report << "}) gave ";
        if (core_fault != Fault::kNone) {
            report << oracle::FaultName(core_fault) << " " << message;
        } else {
            for (const Amount a : results) report << oracle::CountText(a.count()) << ' ';
        }
        report << "; the model ";
        if (model.fault != Fault::kNone) {
            report << oracle::FaultName(model.fault) << " " << expected_message;
        } else {
            for (const std::int64_t c : model.results) report << oracle::CountText(c) << ' ';
        }
        mismatches.Add(report.str());
    }
    EXPECT_GT(succeeded, cases / 10);
}

TEST_F(Oracle, WholeCalculation) {
    CompareWholeCalculation(12);
}

// As where the x87 unit fails its check (an emulator): the portable format must give the same.
TEST_F(Oracle, WholeCalculationWithTheX87CheckFailed) {
    DecideWorkingFormat(false);
    CompareWholeCalculation(13);
    DecideWorkingFormat(X87KeepsFullPrecision());
}

// ---- The account of the whole calculation ------------------------------------------------------

std::int64_t AccountCases() {
    return static_cast<std::int64_t>(EnvironmentNumber("VOMB_ORACLE_ACCOUNT_CASES", 100000));
}

// A model's working value in counts, written exactly in units (÷10^4) with the decimal comma:
// value = m × 2^e, and for e < 0 that is m × 5^-e ÷ 10^-e.
std::string ExactUnitText(const Ext& value) {
    mpz_t m;
    mpz_t power;
    mpz_init(m);
    mpz_init(power);
    const mpfr_exp_t e = mpfr_get_z_2exp(m, value.get());
    const bool negative = mpz_sgn(m) < 0;
    mpz_abs(m, m);
    std::size_t scale = 4;
    if (e >= 0) {
        mpz_mul_2exp(m, m, static_cast<mp_bitcnt_t>(e));
    } else {
        mpz_ui_pow_ui(power, 5, static_cast<unsigned long>(-e));
        mpz_mul(m, m, power);
        scale += static_cast<std::size_t>(-e);
    }
    std::string digits(mpz_sizeinbase(m, 10) + 2, '\0');
    mpz_get_str(digits.data(), 10, m);
    digits.resize(digits.find('\0'));
    const bool zero = mpz_sgn(m) == 0;
    mpz_clear(power);
    mpz_clear(m);
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return (negative && !zero ? "-" : "") + whole + (fraction.empty() ? "" : "," + fraction);
}

// The value lies exactly halfway between two whole counts: twice it is whole, it is not.
bool HalfwayBetweenCounts(const Ext& value) {
    Ext twice;
    mpfr_mul_2ui(twice.get(), value.get(), 1, MPFR_RNDN);
    return mpfr_integer_p(twice.get()) != 0 && mpfr_integer_p(value.get()) == 0;
}

// numerator ÷ denominator counts rounded once to whole kopecks, half away from zero, as a count.
std::int64_t PlainKopecks(Wide numerator, Wide denominator) {
    __extension__ using Unsigned = unsigned __int128;
    const bool negative = (numerator < 0) != (denominator < 0);
    const Unsigned a =
        numerator < 0 ? -static_cast<Unsigned>(numerator) : static_cast<Unsigned>(numerator);
    const Unsigned d = (denominator < 0 ? -static_cast<Unsigned>(denominator)
                                        : static_cast<Unsigned>(denominator)) *
                       100;
    // ⌊(a + d/2) / d⌋ without halving an odd d: ⌊(2a + d) / 2d⌋.
    const auto kopecks = static_cast<Wide>((2 * a + d) / (2 * d));
    return static_cast<std::int64_t>((negative ? -kopecks : kopecks) * 100);
}

// The exact value of a quotient's formula on the model's figures, rounded once to kopecks.
std::int64_t ModelPlain(const oracle::Calculation& model, std::size_t result) {
    const auto& in = model.inputs;
    const auto& r = model.results;
    switch (result) {
        case kNpr:
            return PlainKopecks(Wide{in[kNp]} * in[kPribil], 1000000);
        case kMbr:
            return PlainKopecks(Wide{in[kMb]} * in[kPribil], 1000000);
        case kSnds:
            return PlainKopecks((Wide{in[kPribil]} - r[kNpr]) * in[kNds], Wide{in[kNds]} + 1000000);
        case kInp:
            return PlainKopecks(Wide{r[kInr]} * 1000000, in[kPribil]);
        case kC1r:
            return PlainKopecks(Wide{in[kEsv]} * in[kC1p], Wide{in[kC1p]} + in[kC2p] + in[kC3p]);
        case kC2r:
            return PlainKopecks(Wide{in[kEsv]} * in[kC2p], Wide{in[kC1p]} + in[kC2p] + in[kC3p]);
        default:
            return 0;
    }
}

// The account of random cases against the model: each quotient's working value written out,
// its two roundings, both halfway flags, the single rounding and where it departs, and the
// identities.
void CompareAccounts(std::uint64_t salt) {
    Draw draw(salt);
    Mismatches mismatches(Seed());
    std::int64_t succeeded = 0;
    std::int64_t departures = 0;
    std::int64_t halfway_counts = 0;
    for (std::int64_t i = 0; i < AccountCases(); ++i) {
        std::array<std::string, kInputCount> inputs;
        for (std::size_t f = 0; f < kInputCount; ++f) inputs[f] = DrawInput(draw, f);
        InputTexts texts;
        std::array<std::string_view, kInputCount> model_texts;
        for (std::size_t f = 0; f < kInputCount; ++f) texts[f] = model_texts[f] = inputs[f];
        const oracle::Calculation model = oracle::Calculate(model_texts);
        const Account account = MakeAccount(texts);

        std::ostringstream problems;
        const bool model_succeeded = model.fault == Fault::kNone;
        if (account.Succeeded() != model_succeeded) {
            problems << (account.Succeeded() ? "succeeded" : "failed at " + *account.failed_step)
                     << ", the model " << oracle::FaultName(model.fault) << "; ";
        }
        for (const AccountResult& r : account.results) {
            const std::string name(kResultFields[r.field].name);
            const std::optional<Ext>& working = model.working[r.field];
            if (model_succeeded && r.value.count() != model.results[r.field])
                problems << name << " " << oracle::CountText(r.value.count()) << ", the model "
                         << oracle::CountText(model.results[r.field]) << "; ";
            // A quotient whose store fails has a working value in the model and ends the account.
            if (model_succeeded && r.rounding.has_value() != working.has_value())
                problems << name << (r.rounding ? " has" : " lacks") << " a rounding record; ";
            if (!r.rounding) continue;
            if (!working) {
                problems << name << " has a rounding record the model lacks; ";
                continue;
            }
            const DoubleRounding& d = *r.rounding;
            const std::optional<std::int64_t> count = oracle::StoreCount(*working);
            const std::string exact = ExactUnitText(*working);
            if (d.working != exact)
                problems << name << " working " << d.working << ", the model " << exact << "; ";
            if (!count || d.count.count() != *count) {
                problems << name << " count " << d.count.count() << ", the model "
                         << (count ? std::to_string(*count) : "none") << "; ";
                continue;
            }
            if (d.halfway_count != HalfwayBetweenCounts(*working))
                problems << name << " halfway_count " << d.halfway_count << "; ";
            if (d.halfway_kopecks != (std::abs(*count % 100) == 50))
                problems << name << " halfway_kopecks " << d.halfway_kopecks << "; ";
            if (r.value.count() != oracle::RoundToHundredths(*count))
                problems << name << " value " << r.value.count() << " from count " << *count
                         << "; ";
            halfway_counts += d.halfway_count;
            if (!model_succeeded) continue;  // the operands of the single rounding may be missing
            const std::int64_t plain = ModelPlain(model, r.field);
            if (d.plain.count() != plain)
                problems << name << " plain " << d.plain.count() << ", the model " << plain << "; ";
            const std::int64_t difference = (r.value.count() - plain) / 100;
            Departure stage = Departure::kNone;
            if (difference != 0)
                stage = PlainKopecks(*count, 1) != plain ? Departure::kCount : Departure::kKopecks;
            if (r.departure_kopecks != difference || r.departure != stage) {
                problems << name << " departs by " << r.departure_kopecks << " at stage "
                         << static_cast<int>(r.departure) << ", the model by " << difference
                         << " at stage " << static_cast<int>(stage) << "; ";
            }
            departures += difference != 0;
        }
        if (account.Succeeded() && model_succeeded) {
            ++succeeded;
            const auto& v = model.results;
            const bool identities = Wide{v[kNpr]} + v[kSnds] + v[kNb] == model.inputs[kPribil] &&
                                    Wide{v[kMbr]} + v[kBmor] == v[kNpr] &&
                                    Wide{v[kC1r]} + v[kC2r] + v[kC3r] == model.inputs[kEsv];
            bool held = account.checks.size() == 3;
            for (const AccountCheck& check : account.checks) held = held && check.holds;
            if (!identities || !held)
                problems << "identities " << identities << ", checks " << held << "; ";
        }
        if (problems.str().empty()) continue;
        std::ostringstream report;
        report << "MakeAccount({";
        for (std::size_t f = 0; f < kInputCount; ++f)
            report << (f ? ", " : "") << PasteText(inputs[f]);
        report << "}) in " << account.format << ": " << problems.str();
        mismatches.Add(report.str());
    }
    std::printf(
        "account: %lld cases calculated, %lld results departing from one rounding, "
        "%lld working values halfway between two counts\n",
        static_cast<long long>(succeeded), static_cast<long long>(departures),
        static_cast<long long>(halfway_counts));
    EXPECT_GT(succeeded, AccountCases() / 10);
    EXPECT_GT(departures, 0);
    EXPECT_GT(halfway_counts, 0);
}

TEST_F(Oracle, Account) {
    CompareAccounts(14);
}

TEST_F(Oracle, AccountWithTheX87CheckFailed) {
    DecideWorkingFormat(false);
    CompareAccounts(15);
    DecideWorkingFormat(X87KeepsFullPrecision());
}

}  // namespace
}  // namespace vomb
