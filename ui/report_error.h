// The standard error report, and the guard that keeps errors from unwinding through Qt.
#pragma once

#include <exception>

#include <QString>

class QWidget;

namespace vomb::ui {

// The title of the program whose file is `program_path`: the file name cut before its first "."
// (the first, not the last), the first character kept as it is and the rest in lower case.
// "/usr/bin/TAXES" gives "Taxes", "/opt/my.apps/Calc.Old.exe" gives "Calc".
QString ApplicationTitleFor(const QString& program_path);

// The running program's title: the caption of every error report. Worked out once, from the
// executable as the system reports it (symbolic links resolved).
const QString& ApplicationTitle();

// The message of an error report: a "." is added when the last character's code is above that
// of "." itself, so "abc" gains one and "abc.", "abc!" or "abc)" do not.
QString WithFinalStop(const QString& message);

// Shows `message` (with a final "." where WithFinalStop adds one) in a modal box captioned with
// ApplicationTitle, with the critical icon and one OK button, then gives the focus back to the
// window that had it. The box belongs to the active window, or to `fallback` when no window is
// active (it may be null).
void ReportError(QWidget* fallback, const QString& message);

// Runs `body`; an error it throws goes to ReportError instead of unwinding into Qt, whose
// widget libraries are built without exception support.
template <class Body>
void Guarded(QWidget* fallback, Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        ReportError(fallback, QString::fromUtf8(error.what()));
    }
}

}  // namespace vomb::ui
