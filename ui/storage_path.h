// The path of a file in the form the storage code takes, which differs by system
// (storage_path_posix.cpp, storage_path_windows.cpp).
#pragma once

#include <string>

class QString;

namespace vomb::ui {

// The file system's own bytes on POSIX, UTF-8 on Windows (where the storage code makes the wide
// path from it).
std::string StoragePath(const QString& path);

}  // namespace vomb::ui
