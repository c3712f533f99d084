// Speed of the calculation core and of the batch calculator. Run with `make bench`.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "calc/account.h"
#include "calc/amount.h"
#include "calc/portable_extended.h"
#include "calc/taxes.h"
#include "calc/working_format.h"
#include "tools/batch.h"

namespace {

using namespace vomb;

const InputTexts kTypicalRun = {"1000000,00", "24,00",    "2,00",  "20,00", "50000,00", "1800,00",
                                "600,00",     "20000,00", "28,00", "4,00",  "3,60"};

void BM_TextToAmount(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TextToAmount("1000000,00"));
}
BENCHMARK(BM_TextToAmount);

void BM_AmountToDisplayText(benchmark::State& state) {
    const Amount a = TextToAmount("126666,67");
    for (auto _ : state) benchmark::DoNotOptimize(AmountToDisplayText(a));
}
BENCHMARK(BM_AmountToDisplayText);

// The whole of what the window's Calculate does: eleven texts in, twelve display texts out.
void BM_TypicalRunTextsToTexts(benchmark::State& state) {
    for (auto _ : state) {
        const TaxResults results = CalculateTaxes(kTypicalRun);
        for (const Amount a : results) benchmark::DoNotOptimize(AmountToDisplayText(a));
    }
}
BENCHMARK(BM_TypicalRunTextsToTexts);

// What an account costs beside the calculation it explains: the plain calculation, the same run
// with the recorder (MakeAccount), and the account written as text, on the typical run.
void BM_TypicalRunCalculateTaxes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CalculateTaxes(kTypicalRun));
}
BENCHMARK(BM_TypicalRunCalculateTaxes);

void BM_TypicalRunMakeAccount(benchmark::State& state) {
    for (auto _ : state) {
        const Account account = MakeAccount(kTypicalRun);
        benchmark::DoNotOptimize(account.results.data());
    }
}
BENCHMARK(BM_TypicalRunMakeAccount);

void BM_TypicalRunWriteAccountText(benchmark::State& state) {
    const Account account = MakeAccount(kTypicalRun);
    for (auto _ : state) {
        const AccountText text = WriteAccountText(account);
        benchmark::DoNotOptimize(text.lines.data());
    }
}
BENCHMARK(BM_TypicalRunWriteAccountText);

// The operations of the working format on both implementations, where both exist: a chain as the
// tax steps form it (product of two counts, quotient by a count, store), in long double on the
// x87 unit and in portable::Extended.
template <typename Value>
void WorkingFormatChain(benchmark::State& state) {
    std::mt19937_64 random(7);
    std::array<Value, 64> a{};
    std::array<Value, 64> b{};
    std::array<Value, 64> d{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = Value(static_cast<std::int64_t>(random() % 10000000000000));
        b[i] = Value(static_cast<std::int64_t>(random() % 2000000));
        d[i] = Value(static_cast<std::int64_t>(random() % 1000000 + 1));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const Value q = (a[i] * b[i]) / d[i] + Value(1000000);
        benchmark::DoNotOptimize(q);
        i = (i + 1) % a.size();
    }
}
BENCHMARK(WorkingFormatChain<portable::Extended>)->Name("BM_WorkingFormatChain/portable");
#if !VOMB_PORTABLE_ARITHMETIC
BENCHMARK(WorkingFormatChain<long double>)->Name("BM_WorkingFormatChain/x87");
#endif

// vomb-calc --batch on 1,000,000 generated cases: reading from a file, writing to /dev/null.
void BM_BatchMillionCases(benchmark::State& state) {
    constexpr int kCases = 1000000;
    std::FILE* in = std::tmpfile();
    std::mt19937_64 random(42);
    for (int i = 0; i < kCases; ++i) {
        std::fprintf(in,
                     "%llu,%02llu\t24,00\t2,00\t20,00\t%llu,00\t1800,00\t600,00\t%llu,00\t28,00\t4,"
                     "00\t3,60\n",
                     static_cast<unsigned long long>(random() % 100000000),
                     static_cast<unsigned long long>(random() % 100),
                     static_cast<unsigned long long>(random() % 100000),
                     static_cast<unsigned long long>(random() % 50000));
    }
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        std::rewind(in);
        if (!RunBatch(in, out)) state.SkipWithError("a generated case failed");
    }
    state.SetItemsProcessed(state.iterations() * kCases);
    std::fclose(out);
    std::fclose(in);
}
BENCHMARK(BM_BatchMillionCases)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
