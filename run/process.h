// What the program entry prepares differently on each system (process_posix.cpp,
// process_windows.cpp).
#pragma once

namespace vomb::run {

// Before the application object exists.
void PrepareProcess();

// Once the application object exists, before the first window is made.
void PrepareApplication();

}  // namespace vomb::run
