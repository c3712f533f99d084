// xsettings-dpi DPI: the part of a desktop's settings daemon that gives the screen's dpi to the
// programs that run, over XSETTINGS (Xft/DPI), which Qt reads at its start and follows while it
// runs. Prints "ready" once it owns the settings; then each further dpi read from standard input
// (one a line) replaces the setting, and "set DPI" says so. Ends at the end of its input.
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Put32(std::vector<unsigned char>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back((value >> shift) & 0xFFU);
}

// The settings in XSETTINGS's own format, least significant byte first: one integer setting.
std::vector<unsigned char> Settings(std::uint32_t serial, int dpi) {
    constexpr std::string_view kName = "Xft/DPI";
    std::vector<unsigned char> bytes = {0, 0, 0, 0};  // byte order, then padding
    Put32(bytes, serial);
    Put32(bytes, 1);  // settings
    bytes.insert(bytes.end(), {0, 0, static_cast<unsigned char>(kName.size()), 0});  // integer
    bytes.insert(bytes.end(), kName.begin(), kName.end());
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    Put32(bytes, serial);  // the serial of its last change
    Put32(bytes, static_cast<std::uint32_t>(dpi) * 1024);  // in 1024ths of a dot per inch
    return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: xsettings-dpi DPI\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("xsettings-dpi: cannot open the display\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const Window owner = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom selection =
        XInternAtom(display, ("_XSETTINGS_S" + std::to_string(screen)).c_str(), False);
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    std::uint32_t serial = 0;
    auto set = [&](int dpi) {
        const std::vector<unsigned char> bytes = Settings(serial++, dpi);
        XChangeProperty(display, owner, settings, settings, 8, PropModeReplace, bytes.data(),
                        static_cast<int>(bytes.size()));
        XSync(display, False);
    };
    set(std::atoi(argv[1]));
    XSetSelectionOwner(display, selection, owner, CurrentTime);
    if (XGetSelectionOwner(display, selection) != owner) {
        std::fputs("xsettings-dpi: another settings daemon runs\n", stderr);
        return 1;
    }
    // The announcement of a new owner that clients wait for.
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(display, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(owner);
    XSendEvent(display, root, False, StructureNotifyMask, &manager);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    int dpi = 0;
    while (std::scanf("%d", &dpi) == 1) {
        set(dpi);
        std::printf("set %d\n", dpi);
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
