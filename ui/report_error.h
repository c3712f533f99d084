// The standard error report, and the guard that keeps errors from unwinding through Qt.
#pragma once

#include <exception>

#include <QString>

namespace vomb::ui {

// Shows `message` (with a final "." where WithFinalStop adds one) in a modal box with the
// critical icon and one OK button, then gives the focus back to the window that had it.
void ReportError(const QString& message);

// Runs `body`; an error it throws goes to ReportError instead of unwinding into Qt, whose
// widget libraries are built without exception support.
template <class Body>
void Guarded(Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        ReportError(QString::fromUtf8(error.what()));
    }
}

}  // namespace vomb::ui
