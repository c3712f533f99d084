// What the program entry prepares differently on each system (platform_posix.cpp,
// platform_windows.cpp).
#pragma once

namespace vomb::ui {

// Before the application object exists.
void PrepareProcess();

// Once the application object exists, before the first window is made.
void PrepareApplication();

}  // namespace vomb::ui
