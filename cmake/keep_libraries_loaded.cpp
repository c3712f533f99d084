// Preloaded into every test process of the sanitizer build (cmake/Sanitizers.cmake): a library
// that is closed stays mapped until the process ends. LeakSanitizer's check at the exit then
// still scans the library's data and names it in a report's stacks; without it, whatever a
// closed library made is reported as leaked by "<unknown module>", whose it is unknown.
#include <dlfcn.h>
#include <link.h>

extern "C" int dlclose(void* handle) {
    using Close = int (*)(void*);
    static const auto real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    // Opened once more with RTLD_NODELETE, the library stays when the close below counts it down.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name[0] != '\0') {
        dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return real(handle);
}
