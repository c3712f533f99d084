// The Wayland objects behind Qt's windows and the few calls of libwayland-client that the Qt 6.4
// workarounds make. The objects come from Qt's platform native interface, private API that only
// wayland_native_posix.cpp uses; the calls are looked up in the copy of the library that Qt's
// Wayland plugin has loaded, so the program neither links nor loads it on X11.
#pragma once

#include <cstdint>

class QWindow;

namespace vomb::run::wayland {

// Whether Qt runs on Wayland and the calls were found; the functions below need it. Call from
// the GUI thread once the application exists.
bool Available();

void* Display();                  // the plugin's wl_display
void* Toplevel(QWindow* window);  // the window's xdg_toplevel, or nullptr before it exists

// wl_display_get_error: nonzero once the connection has failed. Safe on any thread.
int DisplayError(void* display);

// A request without arguments, or with two integers, to `proxy`, queued like Qt's own.
void Send(void* proxy, std::uint32_t opcode);
void Send(void* proxy, std::uint32_t opcode, std::int32_t first, std::int32_t second);

}  // namespace vomb::run::wayland
