// What the storage tests of every system share: sample inputs, byte patterns, and files read and
// written by UTF-8 paths, as the storage code takes them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/saved_inputs.h"

namespace vomb::storage_test {

using ByteVector = std::vector<std::uint8_t>;

// The eleven inputs used by most tests: the three byte examples of the file format first, then a
// count whose eight bytes all differ (so any byte-order fault shows), then plain counts 5..11.
inline constexpr InputAmounts kSample = {
    Amount(10000), Amount(240000), Amount(-100), Amount(0x0102030405060708),
    Amount(5),     Amount(6),      Amount(7),    Amount(8),
    Amount(9),     Amount(10),     Amount(11)};

// Patterns at the ends of the 64-bit range, all of which must survive a round trip.
inline constexpr InputAmounts kExtremes = {Amount::Min(),
                                           Amount::Max(),
                                           Amount(-1),
                                           Amount(0),
                                           Amount(1),
                                           Amount(INT64_MIN + 1),
                                           Amount(INT64_MAX - 1),
                                           Amount(0x00FF00FF00FF00FF),
                                           Amount(static_cast<std::int64_t>(0xFF00FF00FF00FF00u)),
                                           Amount(-10000),
                                           Amount(-240000)};

inline const ByteVector kZeroSlot(8, 0);

// Bytes 0, 1, 2, ... so that every offset of a file is recognisable.
inline ByteVector Counting(std::size_t size, std::uint8_t first = 0) {
    ByteVector bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// A UTF-8 path for the standard library, which on Windows would read a narrow one in the code page.
inline std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

inline ByteVector ReadFile(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const ByteVector& bytes) {
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// The 96 bytes a save of `inputs` must produce, with `slot3` in the reserved slot.
inline ByteVector Expected(const InputAmounts& inputs, const ByteVector& slot3) {
    SavedInputs record;
    std::copy(slot3.begin(), slot3.end(), record.bytes.begin() + 24);
    const std::size_t slots[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    for (std::size_t i = 0; i < inputs.size(); ++i) record.SetSlot(slots[i], inputs[i]);
    return ByteVector(record.bytes.begin(), record.bytes.end());
}

}  // namespace vomb::storage_test
