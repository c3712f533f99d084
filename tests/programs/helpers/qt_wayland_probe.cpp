// A fixed-size Qt window without the program's Wayland workarounds, for
// qt_wayland_behaviour_test.sh, which watches how Qt's Wayland plugin treats it.
// Usage: qt-wayland-probe HOOK_FILE: an exit hook creates HOOK_FILE, should one run.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QWidget>

namespace {

const char* g_hook_file = nullptr;

void MarkExitHook() {
    if (std::FILE* file = std::fopen(g_hook_file, "w")) std::fclose(file);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) return 2;
    g_hook_file = argv[1];
    std::atexit(MarkExitHook);
    // The flags of the program's window: no maximise button asked for.
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("probe"));
    window.setFixedSize(360, 280);
    window.show();
    return QApplication::exec();
}
