#include "run/qt_wayland_maximise_of_fixed_size.h"

#include <cstdint>

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "run/wayland_native.h"

namespace vomb::run {

namespace {

// Request numbers of xdg_toplevel, from the xdg-shell protocol.
constexpr std::uint32_t kSetMaxSize = 7;
constexpr std::uint32_t kSetMinSize = 8;
constexpr std::uint32_t kUnsetMaximized = 10;
constexpr std::uint32_t kUnsetFullscreen = 12;

}  // namespace

KeepFixedSizeOnWayland::KeepFixedSizeOnWayland(QWidget* window) : window_(window) {
    connect(this, &KeepFixedSizeOnWayland::askAgain, this, &KeepFixedSizeOnWayland::AskAgain,
            Qt::QueuedConnection);
    window_->installEventFilter(this);
}

KeepFixedSizeOnWayland::~KeepFixedSizeOnWayland() {
    window_->removeEventFilter(this);
}

bool KeepFixedSizeOnWayland::eventFilter(QObject* watched, QEvent* event) {
    // The Show event comes after the window's QWindow exists and before it is shown.
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle() != nullptr) {
        window_->removeEventFilter(this);
        QWindow* const handle = window_->windowHandle();
        fixedSize_ = handle->maximumSize();
        // Qt 6.4 keeps a window within its size limits even against a maximised configure,
        // which weston's own maximise key sends regardless of them, and weston then ends the
        // connection. So Qt gets no limits and the compositor gets them directly (SendLimits);
        // a maximised configure then fills the screen for a moment, until KeepNormalState's
        // request brings the window back.
        handle->setMinimumSize(QSize(0, 0));
        handle->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        handle->installEventFilter(this);
        connect(handle, &QWindow::windowStateChanged, this,
                &KeepFixedSizeOnWayland::KeepNormalState);
    } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose) {
        // The first expose comes with the first configure, and its paint is the first frame.
        watched->removeEventFilter(this);
        SendLimits();
    }
    return QObject::eventFilter(watched, event);
}

// The limits count the title bar Qt draws: the compositor applies them to the whole window.
void KeepFixedSizeOnWayland::SendLimits() {
    void* const toplevel = wayland::Toplevel(window_->windowHandle());
    if (toplevel == nullptr) return;
    const QMargins frame = window_->windowHandle()->frameMargins();
    const int width = fixedSize_.width() + frame.left() + frame.right();
    const int height = fixedSize_.height() + frame.top() + frame.bottom();
    wayland::Send(toplevel, kSetMinSize, width, height);
    wayland::Send(toplevel, kSetMaxSize, width, height);
}

// A compositor may maximise or enlarge any window; weston ends the connection when a maximised
// window commits a size other than the configured one.
void KeepFixedSizeOnWayland::KeepNormalState() {
    constexpr Qt::WindowStates kUnwanted = Qt::WindowMaximized | Qt::WindowFullScreen;
    QWindow* const handle = window_->windowHandle();
    const Qt::WindowStates states = handle->windowStates();
    if (restoring_ || (states & kUnwanted) == 0) return;
    // Asked for in this process (the title bar's button), the request is queued and mostly not
    // yet sent: taking it back in the same batch leaves the compositor nothing to configure. Qt
    // would not send that: it only asks to leave a state the compositor has configured. Qt's
    // thread for frame events may have sent the request already; the compositor's maximised
    // configure is then undone below, as one the compositor made on its own.
    void* const toplevel = wayland::Toplevel(window_->windowHandle());
    if (toplevel != nullptr) {
        if ((states & Qt::WindowMaximized) != 0) wayland::Send(toplevel, kUnsetMaximized);
        if ((states & Qt::WindowFullScreen) != 0) wayland::Send(toplevel, kUnsetFullscreen);
    }
    // A state the compositor configured: Qt asks to leave it too. Weston ignores that request
    // until the maximised frame is committed, which happens right after this, as part of the
    // same configure; so Qt asks once more afterwards (the states Qt has are normal by then).
    restoring_ = true;
    handle->setWindowStates(states & ~kUnwanted);
    emit askAgain();
    restoring_ = false;
}

void KeepFixedSizeOnWayland::AskAgain() {
    QWindow* const handle = window_->windowHandle();
    handle->setWindowStates(handle->windowStates());
}

}  // namespace vomb::run
