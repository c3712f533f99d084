// The system's own types of file_system.h on Windows.
#pragma once

#include <string>

namespace vomb::file_system {

// UTF-16 with "\" between names, as the wide Win32 calls take a path.
using SystemPath = std::wstring;
using NativeHandle = void*;
// Windows renames no file over one that this program holds open.
inline constexpr bool kOpenFileBlocksRename = true;

}  // namespace vomb::file_system
