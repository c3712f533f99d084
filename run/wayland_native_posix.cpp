/*
 * Looks up Qt's display handle and two libwayland-client functions once, then forwards calls
 * through the stored pointers. Available must have returned true before DisplayError or Send runs,
 * since both call their pointer without a null check.
 */
#include "run/wayland_native.h"

#include <dlfcn.h>

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>
#include <QLatin1String>

namespace vomb::run::wayland {

namespace {

using GetErrorCall = int (*)(void* display);
using MarshalCall = void (*)(void* proxy, std::uint32_t opcode, ...);
GetErrorCall g_get_error = nullptr;
MarshalCall g_marshal = nullptr;
void* g_display = nullptr;

bool Resolve() {
    // "wayland", or "wayland-egl" when asked for by that name.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    g_display = native != nullptr ? native->nativeResourceForIntegration("wl_display") : nullptr;
    // RTLD_NOLOAD gives a handle only if the library is already in the process; otherwise the
    // result is null and Resolve reports false.
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (g_display == nullptr || library == nullptr) return false;
    g_get_error = reinterpret_cast<GetErrorCall>(dlsym(library, "wl_display_get_error"));
    g_marshal = reinterpret_cast<MarshalCall>(dlsym(library, "wl_proxy_marshal"));
    // The plugin holds its own reference, so the library stays loaded.
    dlclose(library);
    return g_get_error != nullptr && g_marshal != nullptr;
}

}  // namespace

bool Available() {
    // The first call settles the answer for the whole process, false included, so it must not come
    // before the application object exists.
    static const bool available = Resolve();
    return available;
}

void* Display() {
    return g_display;
}

void* Toplevel(QWindow* window) {
    return QGuiApplication::platformNativeInterface()->nativeResourceForWindow("xdg_toplevel",
                                                                               window);
}

int DisplayError(void* display) {
    return g_get_error(display);
}

void Send(void* proxy, std::uint32_t opcode) {
    g_marshal(proxy, opcode);
}

// The integers travel as C varargs, unchecked by the compiler: the opcode must name a request that
// takes exactly two of them.
void Send(void* proxy, std::uint32_t opcode, std::int32_t first, std::int32_t second) {
    g_marshal(proxy, opcode, first, second);
}

}  // namespace vomb::run::wayland
