// Qt 6.4's Wayland plugin ends the process with _exit when the connection to the compositor breaks
// (a crash or restart of it, a protocol error), so no exit hook runs; it warns first. The inputs
// are saved at that warning. tests/programs/qt_wayland_behaviour_test.sh says when Qt no longer does this.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QObject>

namespace vomb::run {

// Before the application exists, on Wayland only: routes Qt's messages through the check of
// the connection, even when the logging rules silence warnings.
void WatchQtMessagesForLostConnection();

// While it exists (one per program, on Wayland): runs `save` on the GUI thread once Qt reports
// anything after the connection was lost, before the process ends.
class SaveOnLostConnection : public QObject {
    Q_OBJECT
  public:
    explicit SaveOnLostConnection(std::function<void()> save);
    ~SaveOnLostConnection() override;

    // From Qt's message output, on any thread: saves when the connection has failed.
    void CheckConnection();

  signals:
    void saveRequested();

  private:
    void Save();

    std::function<void()> save_;
    void* display_ = nullptr;  // the plugin's wl_display
    std::atomic<bool> saveStarted_{false};
    std::mutex mutex_;
    std::condition_variable saved_;
    bool saveDone_ = false;
};

}  // namespace vomb::run
