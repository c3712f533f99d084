// What the program entry prepares differently on each system (platform_posix.cpp,
// platform_windows.cpp).
#pragma once

#include <string>

class QString;

namespace vomb::ui {

// A path in the form the storage code takes: the file system's own bytes on POSIX, UTF-8 on
// Windows (where the storage code makes the wide path from it).
std::string StoragePath(const QString& path);

// Before the application object exists.
void PrepareProcess();

// Once the application object exists, before the first window is made.
void PrepareApplication();

}  // namespace vomb::ui
