// The program entry: the arithmetic settings, one application, the main window Form1 with its
// creation and destruction handlers around the event loop, and the saving of the inputs on every
// ending of the run that leaves the program any time to do so, and at the session's save request.
#include <cstdlib>
#include <exception>

#include <QApplication>
#include <QSessionManager>

#include "calc/working_format.h"
#include "run/end_signals.h"
#include "run/process.h"
#include "run/wayland_session.h"
#include "ui/Unit1.h"
#include "ui/report_error.h"
#include "product.h"
#include "ui/translation.h"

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
// inside the event loop; on Wayland with _exit(), which the session catches just before. The
// window still exists then, so the inputs are saved as at a normal end; a conversion error goes
// unreported, since there is no display left to show it on.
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
    vomb::run::PrepareProcess();
    // On X11 and on Windows the window scales its fixed layout to the screen's dpi itself, in
    // device pixels; Qt's own high-dpi scaling would hide that dpi behind a device pixel ratio
    // and scale twice, so it is switched off there. A Wayland output has an integer scale and no
    // dpi (always 96): there Qt's scaling stays on and draws the 96-dpi layout into a buffer of
    // the output's scale, sharp on a scaled screen.
    if (!vomb::run::PrepareForWayland(argc, argv)) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application application(argc, argv);
    // The Wayland app id, matched to the menu entry of the same name; X11's WM_CLASS is "vomb",
    // after the program file, and the entry names it in StartupWMClass.
    QGuiApplication::setDesktopFileName(QStringLiteral(VOMB_APP_ID));
    // The layout's pixel positions assume Fusion's tab and frame sizes on every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));
    vomb::run::PrepareApplication();
    // The window speaks Russian whatever the desktop's language, and so do Qt's own texts.
    vomb::ui::InstallQtTranslation();

    // SIGTERM, SIGHUP and SIGINT end the run like closing the window: quit() also leaves an
    // error report that is open at the time.
    vomb::run::EndSignals end_signals([] { QCoreApplication::quit(); });

    TForm1 form;
    Form1 = &form;
    std::atexit(SaveOnAbruptExit);
    const vomb::run::WaylandSession wayland(&form, SaveOnAbruptExit);
    vomb::ui::Guarded(&form, [&form] { form.FormCreate(); });
    // The session manager's save request before a logout (XSMP's SaveYourself; on Windows the
    // query that comes before the end of the session): the inputs are saved before the answer,
    // since the session may end the process without asking again.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.SaveForSession(); });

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
