// Writes and reads a data file through the storage code, so that a file written on one processor
// can be loaded on another (make test-arm64 and test-s390x).
//
//   data_file_tool write PATH   saves a fixed set of inputs, extremes included, and a pattern in
//                               the reserved slot
//   data_file_tool read PATH    loads PATH and prints the eleven counts and the reserved slot;
//                               exit status 1 when the load gives no inputs
#include <cstdio>
#include <cstring>
#include <string>

#include "storage/saved_inputs.h"

namespace {

using vomb::Amount;

constexpr vomb::InputAmounts kInputs = {Amount(10000000000),
                                        Amount(240000),
                                        Amount(20000),
                                        Amount::Max(),
                                        Amount::Min(),
                                        Amount(-1),
                                        Amount(1),
                                        Amount(0x0102030405060708),
                                        Amount(-0x0102030405060708),
                                        Amount(123456789),
                                        Amount(-987654321)};
constexpr Amount kReservedPattern(0x7f6e5d4c3b2a1908);

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: data_file_tool write|read PATH\n", stderr);
        return 2;
    }
    const std::string path = argv[2];
    vomb::SavedInputs record;
    if (std::strcmp(argv[1], "write") == 0) {
        record.SetSlot(vomb::SavedInputs::kReservedSlot, kReservedPattern);
        vomb::StoreSavedInputs(path, record, kInputs);
        return 0;
    }
    const auto inputs = vomb::LoadSavedInputs(path, record);
    if (!inputs) return 1;
    for (const Amount a : *inputs) std::printf("%lld\n", static_cast<long long>(a.count()));
    std::printf("reserved %lld\n",
                static_cast<long long>(record.Slot(vomb::SavedInputs::kReservedSlot).count()));
    return 0;
}
