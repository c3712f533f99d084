#include "ui/report_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "calc/errors.h"

namespace vomb::ui {

QString ApplicationTitleFor(const QString& program_path) {
    const QString file_name = program_path.mid(program_path.lastIndexOf(u'/') + 1);
    const QString stem = file_name.left(file_name.indexOf(u'.'));
    return stem.left(1) + stem.mid(1).toLower();
}

const QString& ApplicationTitle() {
    // Not Qt's application display name: on X11 Qt would append that to the window's caption.
    static const QString title = ApplicationTitleFor(QCoreApplication::applicationFilePath());
    return title;
}

QString WithFinalStop(const QString& message) {
    return QString::fromStdString(vomb::WithFinalStop(message.toStdString()));
}

void ReportError(QWidget* fallback, const QString& message) {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    QPointer<QWidget> previous = QApplication::activeWindow();
    if (previous == nullptr) {
        previous = fallback;
    }
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), WithFinalStop(message),
                    QMessageBox::Ok, previous);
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
