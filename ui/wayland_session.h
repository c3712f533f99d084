// What the window needs on Wayland beyond Qt 6.4's Wayland plugin: scaling by the output's
// scale, a window that stays at its fixed size when the compositor maximises it, and the inputs
// saved when the connection to the compositor breaks (the plugin then ends the process with
// _exit, so no exit hook runs).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QObject>
#include <QSize>

class QWidget;

namespace vomb::ui {

// Before the application exists: whether Qt is going to run on Wayland, from the platform asked
// for (-platform or QT_QPA_PLATFORM) or, when none is, from the session as Qt 6.4 decides; if so,
// prepares Qt's Wayland plugin and watches Qt's messages for a WaylandSession.
bool PrepareForWayland(int argc, char* argv[]);

// While it exists, on Wayland only (after PrepareForWayland): keeps `window` out of the maximised
// and full-screen states, and runs `save` on the GUI thread once the connection is lost, before
// the process ends. One instance per program; inert on every other platform.
class WaylandSession : public QObject {
    Q_OBJECT
  public:
    WaylandSession(QWidget* window, std::function<void()> save);
    ~WaylandSession() override;

    // From Qt's message output, on any thread: saves when the connection has failed.
    void CheckConnection();

  signals:
    void saveRequested();
    void askAgain();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Save();
    void* Toplevel() const;
    void SendLimits();
    void KeepNormalState();
    void AskAgain();

    QWidget* window_ = nullptr;
    std::function<void()> save_;
    void* display_ = nullptr;  // the plugin's wl_display
    bool restoring_ = false;   // while the window itself leaves a state
    QSize fixedSize_;
    std::atomic<bool> saveStarted_{false};
    std::mutex mutex_;
    std::condition_variable saved_;
    bool saveDone_ = false;
};

}  // namespace vomb::ui
