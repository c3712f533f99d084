// The data file's bytes read and written, the steps once for every system (data_file_io.cpp) over
// its calls in file_system.h; the record's layout stays in saved_inputs.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vomb {

// Reads up to bytes.size() bytes from the start of the data file into `bytes` and gives how many
// arrived. Reads only an existing regular file that this user may both read and write; anything
// else gives 0 and leaves `bytes` alone. Never throws.
std::size_t ReadDataFile(const std::string& path, std::span<std::uint8_t> bytes) noexcept;

// Makes `bytes` the whole data file at `path`, so that the file holds either its old or its new
// bytes at every moment (see StoreSavedInputs for the rules). Fails silently; throws only for a
// failed allocation.
void WriteDataFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace vomb
