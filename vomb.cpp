// The program entry: one application, one main window.
#include <QApplication>

#include "ui/Unit1.h"

int main(int argc, char* argv[]) {
    // The window scales its fixed layout to the screen's dpi itself, in device pixels; Qt's
    // own high-dpi scaling would hide that dpi behind a device pixel ratio and scale twice.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    // The layout's pixel positions assume Fusion's tab and frame sizes on every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));

    TForm1 form;
    Form1 = &form;
    form.show();
    // With no window manager nobody activates the window, and it would start without focus.
    form.activateWindow();
    QApplication::exec();
    Form1 = nullptr;
    return 0;
}
