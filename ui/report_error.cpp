#include "ui/report_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "ui/Unit1.h"
#include "ui/field_rules.h"

namespace vomb::ui {

namespace {

// Until the program works out its application title, reports carry the executable's name.
QString ReportCaption() {
    return QCoreApplication::applicationName();
}

}  // namespace

void ReportError(const QString& message) {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    QPointer<QWidget> previous = QApplication::activeWindow();
    if (previous == nullptr) {
        previous = Form1;
    }
    QMessageBox box(QMessageBox::Critical, ReportCaption(), WithFinalStop(message), QMessageBox::Ok,
                    previous);
    // The message may quote a user's text; it must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Without a window manager nobody would make the window active again, and its shortcuts
    // would then be dead.
    if (previous != nullptr) {
        previous->activateWindow();
    }
}

}  // namespace vomb::ui
