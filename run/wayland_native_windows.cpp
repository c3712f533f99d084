#include "run/wayland_native.h"

namespace vomb::run::wayland {

// No Wayland on Windows: Available() is false, so the workarounds never call the others.
bool Available() {
    return false;
}

void* Display() {
    return nullptr;
}

void* Toplevel(QWindow* /*window*/) {
    return nullptr;
}

int DisplayError(void* /*display*/) {
    return 0;
}

void Send(void* /*proxy*/, std::uint32_t /*opcode*/) {}

void Send(void* /*proxy*/, std::uint32_t /*opcode*/, std::int32_t /*first*/,
          std::int32_t /*second*/) {}

}  // namespace vomb::run::wayland
