// The eleven input amounts kept from one run to the next in a 96-byte data file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "calc/amount.h"
#include "calc/taxes.h"

namespace vomb {

// The eleven inputs, indexed by InputField.
using InputAmounts = std::array<Amount, kInputCount>;

// The record that mirrors the data file byte for byte: twelve slots, each an Amount's 64-bit
// two's-complement count with the least significant byte first, and nothing before, between or
// behind them. Slot 3 is reserved: no input owns it, and it goes back to the file holding
// whatever the last load put there. The record is kept as raw bytes because a load of a short
// file replaces only the bytes it got, and a later save writes them back.
struct SavedInputs {
    static constexpr std::size_t kSlotCount = 12;
    static constexpr std::size_t kSlotSize = 8;
    static constexpr std::size_t kSize = kSlotCount * kSlotSize;
    static constexpr std::size_t kReservedSlot = 3;

    std::array<std::uint8_t, kSize> bytes{};  // all zero until a load

    // The Amount in `slot` (0 to 11). Byte by byte, so the order does not depend on the processor.
    constexpr Amount Slot(std::size_t slot) const noexcept {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < kSlotSize; ++i) {
            bits |= std::uint64_t{bytes[slot * kSlotSize + i]} << (8 * i);
        }
        return Amount(static_cast<std::int64_t>(bits));
    }

    // Puts `amount` into `slot` (0 to 11), least significant byte first.
    constexpr void SetSlot(std::size_t slot, Amount amount) noexcept {
        const auto bits = static_cast<std::uint64_t>(amount.count());
        for (std::size_t i = 0; i < kSlotSize; ++i) {
            bytes[slot * kSlotSize + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
    }
};

// Reads the data file at `data_path` into `record`. Opens only an existing regular file, and only
// when this user may both read and write it; reads up to 96 bytes over the start of `record`,
// leaving the rest of it as it was. Gives the eleven inputs only when exactly 96 bytes were read
// (a longer file counts by its first 96); otherwise nothing, though the bytes read stay in
// `record`. Every 64-bit pattern is taken as it is. Never throws, never reports.
std::optional<InputAmounts> LoadSavedInputs(const std::string& data_path,
                                            SavedInputs& record) noexcept;

// Puts `inputs` into their slots of `record` (slot 3 keeps its bytes) and writes the whole record
// to `data_path`, replacing the file in one atomic rename so that it always holds either its old
// or its new 96 bytes. A symbolic link is written through and stays; an existing file keeps its
// permission bits and owner. A file this user may not read and write is left alone, and so is
// anything that is not a regular file. Where the folder allows no temporary file beside the data
// file, a writable data file is rewritten in place instead. Never throws, never reports.
void StoreSavedInputs(const std::string& data_path, SavedInputs& record,
                      const InputAmounts& inputs) noexcept;

}  // namespace vomb
