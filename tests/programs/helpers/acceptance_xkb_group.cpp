// xkb-group N: locks the keyboard's layout group N (0 the first layout, 1 the second), as a
// layout switch key does, and leaves it locked. xdotool cannot: it locks the group of each key
// it presses only for that key and then puts the former group back.
#include <X11/XKBlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: xkb-group N\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("xkb-group: cannot open the display\n", stderr);
        return 1;
    }
    const auto group = static_cast<unsigned>(std::atoi(argv[1]));
    XkbLockGroup(display, XkbUseCoreKbd, group);
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    XCloseDisplay(display);
    if (state.locked_group != group) {
        std::fprintf(stderr, "xkb-group: group %u did not lock\n", group);
        return 1;
    }
    return 0;
}
