// The data file's bytes read and written, the steps once for every system (data_file_io.cpp) over
// its calls in file_system.h; the record's layout stays in saved_inputs.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "storage/patience.h"

namespace vomb {

// How the system waits between attempts; a test counts the waits instead.
using SleepFunction = void (*)(milliseconds);
void SleepFor(milliseconds wait) noexcept;

struct DataFileRead {
    std::size_t count = 0;  // bytes that arrived
    // A data file was there but could not be read: another program held it all the while, or the
    // read failed. Its bytes are unknown, not gone.
    bool unreadable = false;
};

// Reads up to bytes.size() bytes from the start of the data file into `bytes`. Reads only an
// existing regular file that this user may both read and write; anything else gives 0 and leaves
// `bytes` alone. A file that another program holds is waited for (Patience::kLoad). Never throws.
DataFileRead ReadDataFile(const std::string& path, std::span<std::uint8_t> bytes,
                          SleepFunction sleep = SleepFor) noexcept;

// Makes `bytes` the whole data file at `path`, so that the file holds either its old or its new
// bytes at every moment (see StoreSavedInputs for the rules). A file or folder that another program
// holds is waited for (Patience::kSave in all). Fails silently; throws only for a failed
// allocation.
void WriteDataFile(const std::string& path, std::span<const std::uint8_t> bytes,
                   SleepFunction sleep = SleepFor);

}  // namespace vomb
