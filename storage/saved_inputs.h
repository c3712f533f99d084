// The eleven input amounts kept from one run to the next in a 96-byte data file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "calc/amount.h"
#include "calc/fields.h"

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

    // Set by a load that found a data file it could not read (another program held it all the
    // while, or the read failed): a save then leaves that file as it is, since the inputs in it
    // are unknown, not gone. Cleared when the user changes an input: then what they typed is saved.
    bool keep_unread_file = false;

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
// `record`. Every 64-bit pattern is taken as it is. A file that another program holds is waited for
// up to two seconds; one that still cannot be read sets record.keep_unread_file. Never throws,
// never reports.
std::optional<InputAmounts> LoadSavedInputs(const std::string& data_path,
                                            SavedInputs& record) noexcept;

// Puts `inputs` into their slots of `record` (slot 3 keeps its bytes) and writes the whole record
// to `data_path`, replacing the file in one atomic rename so that it always holds either its old
// or its new 96 bytes. A symbolic link is written through and stays. An existing file keeps its
// owner, group and permission bits on POSIX; its attribute marks (but offline and temporary) and
// its creation time on Windows; a file with an access list of its own or (on Windows) encrypted is
// rewritten in place, and so keeps everything. A file this user may not read and write is left
// alone, and so is anything that is not a regular file, and a file the load could not read (see
// keep_unread_file). A file or folder that another program holds is waited for, about a second in
// all. Where no new file can take the old one's place (several hard links, a folder that takes no
// new file, an owner this user cannot give a new file, a full disk), a writable data file is
// rewritten in place instead: over its old bytes, never cut to nothing first. After any other
// failure the old file stays as it was. Temporary files that earlier, killed saves left beside the
// file are removed. A missing folder of `data_path` is made first, mode 0700, with its missing
// parents; an empty path saves nothing. Never throws, never reports.
void StoreSavedInputs(const std::string& data_path, SavedInputs& record,
                      const InputAmounts& inputs) noexcept;

}  // namespace vomb
