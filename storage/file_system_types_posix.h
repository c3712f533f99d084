// The system's own types of file_system.h on POSIX.
#pragma once

#include <string>

namespace vomb::file_system {

// UTF-8 bytes with "/" between names, as the POSIX calls take a path.
using SystemPath = std::string;
using NativeHandle = int;
// A rename replaces a file that this program still holds open.
inline constexpr bool kOpenFileBlocksRename = false;

}  // namespace vomb::file_system
