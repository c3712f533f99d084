// The saved inputs file on any bytes and length: the load takes exactly what the file holds
// and never misbehaves, and the save that follows writes exactly 96 bytes, slot 3 carried from
// the bytes the load reached and zero beyond them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>  // mkdtemp, from POSIX
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "storage/saved_inputs.h"

namespace {

constexpr std::array<std::size_t, 11> kInputSlots = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};

// One private folder per process, removed when the process ends. In memory where the system has
// a tmpfs, since every save flushes its file to disk.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "vomb-fuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = Folder() / "vomb.dat";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    vomb::SavedInputs record;
    const std::optional<vomb::InputAmounts> loaded = vomb::LoadSavedInputs(file.string(), record);
    constexpr std::size_t kSize = vomb::SavedInputs::kSize;
    FUZZ_CHECK(loaded.has_value() == (size >= kSize));
    const std::size_t reached = std::min(size, kSize);
    FUZZ_CHECK(std::equal(data, data + reached, record.bytes.begin()));
    FUZZ_CHECK(std::all_of(record.bytes.begin() + static_cast<std::ptrdiff_t>(reached),
                           record.bytes.end(), [](std::uint8_t b) { return b == 0; }));
    if (loaded) {
        for (std::size_t i = 0; i < kInputSlots.size(); ++i) {
            FUZZ_CHECK((*loaded)[i] == record.Slot(kInputSlots[i]));
        }
    }

    // Save new inputs, each different from what was loaded.
    vomb::InputAmounts inputs;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        inputs[i] = vomb::Amount(record.Slot(kInputSlots[i]).count() ^
                                 static_cast<std::int64_t>(0x5DEECE66Du * (i + 1)));
    }
    vomb::StoreSavedInputs(file.string(), record, inputs);

    const std::vector<std::uint8_t> saved = ReadFile(file);
    FUZZ_CHECK(saved.size() == kSize);
    vomb::SavedInputs expected;
    std::copy(data, data + reached, expected.bytes.begin());
    for (std::size_t i = 0; i < inputs.size(); ++i) expected.SetSlot(kInputSlots[i], inputs[i]);
    FUZZ_CHECK(std::equal(saved.begin(), saved.end(), expected.bytes.begin()));
    // Nothing but the data file is left in the folder: no temporary survives a save.
    FUZZ_CHECK(std::distance(std::filesystem::directory_iterator(Folder()),
                             std::filesystem::directory_iterator()) == 1);

    // The next run gets the saved inputs back, bit for bit.
    vomb::SavedInputs next;
    FUZZ_CHECK(vomb::LoadSavedInputs(file.string(), next) == inputs);
    FUZZ_CHECK(next.bytes == expected.bytes);
    return 0;
}
