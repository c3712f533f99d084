#include "run/qt_wayland_exit_on_lost_connection.h"

#include <chrono>
#include <cstring>
#include <utility>

#include <QLoggingCategory>
#include <QThread>

#include "run/wayland_native.h"

namespace vomb::run {

namespace {

// Read by Qt's threads too, in the message handler.
std::atomic<SaveOnLostConnection*> g_saver = nullptr;
QtMessageHandler g_previous_handler = nullptr;
QLoggingCategory::CategoryFilter g_previous_filter = nullptr;

// The plugin reports a broken connection with qWarning and then calls _exit: every message is a
// chance to look at the connection first.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    SaveOnLostConnection* const saver = g_saver.load();
    if (type != QtDebugMsg && type != QtInfoMsg && saver != nullptr) saver->CheckConnection();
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

void WatchQtMessagesForLostConnection() {
    g_previous_handler = qInstallMessageHandler(OnQtMessage);
    g_previous_filter = QLoggingCategory::installFilter(KeepDefaultWarnings);
}

SaveOnLostConnection::SaveOnLostConnection(std::function<void()> save)
    : save_(std::move(save)), display_(wayland::Display()) {
    // Saves later on the GUI thread; the signal comes from other threads too.
    connect(this, &SaveOnLostConnection::saveRequested, this, &SaveOnLostConnection::Save,
            Qt::QueuedConnection);
    g_saver = this;
}

SaveOnLostConnection::~SaveOnLostConnection() {
    g_saver = nullptr;
}

void SaveOnLostConnection::CheckConnection() {
    if (wayland::DisplayError(display_) == 0) return;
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

void SaveOnLostConnection::Save() {
    if (saveStarted_.exchange(true)) return;
    save_();
    {
        const std::lock_guard lock(mutex_);
        saveDone_ = true;
    }
    saved_.notify_all();
}

}  // namespace vomb::run
