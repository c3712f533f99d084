#include "ui/wayland_session.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include <qpa/qplatformnativeinterface.h>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace vomb::ui {

namespace {

// The calls of libwayland-client the session makes. They are looked up in the copy the
// Wayland plugin has loaded, so the program neither links nor loads the library on X11.
using GetErrorCall = int (*)(void* display);
using MarshalCall = void (*)(void* proxy, std::uint32_t opcode, ...);
GetErrorCall g_get_error = nullptr;
MarshalCall g_marshal = nullptr;

// Request numbers of xdg_toplevel, from the xdg-shell protocol.
constexpr std::uint32_t kSetMaxSize = 7;
constexpr std::uint32_t kSetMinSize = 8;
constexpr std::uint32_t kUnsetMaximized = 10;
constexpr std::uint32_t kUnsetFullscreen = 12;

// Read by Qt's threads too, in the message handler.
std::atomic<WaylandSession*> g_session = nullptr;
QtMessageHandler g_previous_handler = nullptr;
QLoggingCategory::CategoryFilter g_previous_filter = nullptr;

// Qt 6.4's plugin reports a broken connection with qWarning and then calls _exit: every message
// is a chance to look at the connection first.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    WaylandSession* const session = g_session.load();
    if (type != QtDebugMsg && type != QtInfoMsg && session != nullptr) session->CheckConnection();
    if (g_previous_handler != nullptr) g_previous_handler(type, context, message);
}

// That warning must reach the handler even when the logging rules silence warnings.
void KeepDefaultWarnings(QLoggingCategory* category) {
    if (g_previous_filter != nullptr) g_previous_filter(category);
    if (std::strcmp(category->categoryName(), "default") == 0) {
        category->setEnabled(QtWarningMsg, true);
    }
}

}  // namespace

bool PrepareForWayland(int argc, char* argv[]) {
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") platform = argv[i + 1];
    }
    // With no platform asked for, Qt 6.4 tries Wayland first in a Wayland session.
    const bool wayland = platform.isEmpty() ? qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                                                  qgetenv("XDG_SESSION_TYPE") == "wayland"
                                            : platform.startsWith("wayland");
    if (!wayland) return false;
    g_previous_handler = qInstallMessageHandler(OnQtMessage);
    g_previous_filter = QLoggingCategory::installFilter(KeepDefaultWarnings);
    return true;
}

WaylandSession::WaylandSession(QWidget* window, std::function<void()> save)
    : window_(window), save_(std::move(save)) {
    // "wayland", or "wayland-egl" when asked for by that name.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    display_ = native != nullptr ? native->nativeResourceForIntegration("wl_display") : nullptr;
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (display_ == nullptr || library == nullptr) return;
    g_get_error = reinterpret_cast<GetErrorCall>(dlsym(library, "wl_display_get_error"));
    g_marshal = reinterpret_cast<MarshalCall>(dlsym(library, "wl_proxy_marshal"));
    // The plugin holds its own reference, so the library stays loaded.
    dlclose(library);
    if (g_get_error == nullptr || g_marshal == nullptr) return;

    // Both run later on the GUI thread; saveRequested comes from other threads too.
    connect(this, &WaylandSession::saveRequested, this, &WaylandSession::Save,
            Qt::QueuedConnection);
    connect(this, &WaylandSession::askAgain, this, &WaylandSession::AskAgain, Qt::QueuedConnection);
    g_session = this;
    window_->installEventFilter(this);
}

WaylandSession::~WaylandSession() {
    if (g_session != this) return;
    window_->removeEventFilter(this);
    g_session = nullptr;
}

void WaylandSession::CheckConnection() {
    if (g_get_error(display_) == 0) return;
    if (QThread::currentThread() == thread()) {
        Save();
        return;
    }
    // Qt's frame-event thread found the break: the fields belong to the GUI thread, which saves,
    // while this thread waits, since the process ends as soon as it returns. The GUI thread may
    // meet the break itself and be saving already; this thread waits for that save too.
    if (!saveStarted_.load()) emit saveRequested();
    std::unique_lock lock(mutex_);
    saved_.wait_for(lock, std::chrono::seconds(5), [this] { return saveDone_; });
}

void WaylandSession::Save() {
    if (saveStarted_.exchange(true)) return;
    save_();
    {
        const std::lock_guard lock(mutex_);
        saveDone_ = true;
    }
    saved_.notify_all();
}

bool WaylandSession::eventFilter(QObject* watched, QEvent* event) {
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
        connect(handle, &QWindow::windowStateChanged, this, &WaylandSession::KeepNormalState);
    } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose) {
        // The first expose comes with the first configure, and its paint is the first frame.
        watched->removeEventFilter(this);
        SendLimits();
    }
    return QObject::eventFilter(watched, event);
}

void* WaylandSession::Toplevel() const {
    return QGuiApplication::platformNativeInterface()->nativeResourceForWindow(
        "xdg_toplevel", window_->windowHandle());
}

// The limits count the title bar Qt draws: the compositor applies them to the whole window.
void WaylandSession::SendLimits() {
    void* const toplevel = Toplevel();
    if (toplevel == nullptr) return;
    const QMargins frame = window_->windowHandle()->frameMargins();
    const int width = fixedSize_.width() + frame.left() + frame.right();
    const int height = fixedSize_.height() + frame.top() + frame.bottom();
    g_marshal(toplevel, kSetMinSize, width, height);
    g_marshal(toplevel, kSetMaxSize, width, height);
}

// Qt 6.4's own title bar has a maximise button whatever the window's flags, and a compositor
// may maximise or enlarge any window. Weston ends the connection when a maximised window
// commits a size other than the configured one, and Qt keeps this window at its fixed size.
void WaylandSession::KeepNormalState() {
    constexpr Qt::WindowStates kUnwanted = Qt::WindowMaximized | Qt::WindowFullScreen;
    QWindow* const handle = window_->windowHandle();
    const Qt::WindowStates states = handle->windowStates();
    if (restoring_ || (states & kUnwanted) == 0) return;
    // Asked for in this process (the title bar's button), the request is queued but not yet
    // sent: taking it back in the same batch leaves the compositor nothing to configure. Qt
    // would not send that: it only asks to leave a state the compositor has configured.
    void* const toplevel = Toplevel();
    if (toplevel != nullptr) {
        if ((states & Qt::WindowMaximized) != 0) g_marshal(toplevel, kUnsetMaximized);
        if ((states & Qt::WindowFullScreen) != 0) g_marshal(toplevel, kUnsetFullscreen);
    }
    // A state the compositor configured: Qt asks to leave it too. Weston ignores that request
    // until the maximised frame is committed, which happens right after this, as part of the
    // same configure; so Qt asks once more afterwards (the states Qt has are normal by then).
    restoring_ = true;
    handle->setWindowStates(states & ~kUnwanted);
    emit askAgain();
    restoring_ = false;
}

void WaylandSession::AskAgain() {
    QWindow* const handle = window_->windowHandle();
    handle->setWindowStates(handle->windowStates());
}

}  // namespace vomb::ui
