// The program entry: the arithmetic settings, one application, the main window Form1 with its
// creation and destruction handlers around the event loop, and the saving of the inputs on every
// ending of the run that leaves the program any time to do so.
#include <csignal>
#include <cstdlib>
#include <exception>

#include <QApplication>

#include "calc/working_format.h"
#include "ui/Unit1.h"
#include "ui/end_signals.h"
#include "ui/report_error.h"

namespace {

// Errors are caught where they arise (Guarded); this is the backstop for any that still reach
// the event dispatch, which must never be unwound through Qt's libraries.
class Application : public QApplication {
  public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            vomb::ui::ReportError(Form1, QString::fromUtf8(error.what()));
            return false;
        }
    }
};

bool g_form_destroy_ran = false;

void RunFormDestroy() {
    g_form_destroy_ran = true;
    vomb::ui::Guarded(Form1, [] { Form1->FormDestroy(); });
}

// When the connection to the X server is lost, Qt ends the process at once with exit(), from
// inside the event loop. The window still exists then, so the inputs are saved as at a normal
// end; a conversion error goes unreported, since there is no display left to show it on.
void SaveOnAbruptExit() {
    if (g_form_destroy_ran || Form1 == nullptr) return;
    g_form_destroy_ran = true;
    try {
        Form1->FormDestroy();
    } catch (const std::exception&) {
        // Nothing is saved, as at a normal end with a text that is no amount.
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    vomb::InstallArithmeticSettings();
    // Beyond a file-size limit a write should fail (and the saved file stay as it was) instead of
    // killing the program in the middle of its end sequence.
    std::signal(SIGXFSZ, SIG_IGN);
    // The window scales its fixed layout to the screen's dpi itself, in device pixels; Qt's
    // own high-dpi scaling would hide that dpi behind a device pixel ratio and scale twice.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application application(argc, argv);
    // The layout's pixel positions assume Fusion's tab and frame sizes on every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));

    // SIGTERM, SIGHUP and SIGINT end the run like closing the window: quit() also leaves an
    // error report that is open at the time.
    vomb::ui::EndSignals end_signals([] { QCoreApplication::quit(); });

    TForm1 form;
    Form1 = &form;
    std::atexit(SaveOnAbruptExit);
    vomb::ui::Guarded(&form, [&form] { form.FormCreate(); });

    if (!end_signals.Arrived()) {
        form.show();
        // With no window manager nobody activates the window, and it would start without focus.
        form.activateWindow();
        QApplication::exec();
    }
    RunFormDestroy();
    Form1 = nullptr;
    return 0;
}
