// egl-probe: starts Mesa's EGL on the surfaceless platform, which loads its driver, and ends it
// again, which unloads the driver: what Qt's Wayland plugin does in every run of the program.
// Exit status 77 when there is no such EGL. For mesa_behaviour_test.sh.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

int main() {
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) == EGL_FALSE) {
        std::fputs("egl-probe: no EGL with the surfaceless platform\n", stderr);
        return 77;
    }
    std::printf("EGL %d.%d of %s\n", major, minor, eglQueryString(display, EGL_VENDOR));
    eglTerminate(display);
    return 0;
}
