// What the window needs on Wayland beyond Qt 6.4's Wayland plugin: scaling by the output's scale,
// and the plugin's two shortcomings answered (qt_wayland_maximise_of_fixed_size.h,
// qt_wayland_exit_on_lost_connection.h).
#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace vomb::run {

class KeepFixedSizeOnWayland;
class SaveOnLostConnection;

// Before the application exists: whether Qt is going to run on Wayland, from the platform asked
// for (-platform or QT_QPA_PLATFORM) or, when none is, from the session as Qt 6.4 decides; if so,
// watches Qt's messages for a lost connection.
bool PrepareForWayland(int argc, char* argv[]);

// While it exists, on Wayland only (after PrepareForWayland): keeps `window` out of the maximised
// and full-screen states, and runs `save` on the GUI thread once the connection is lost, before
// the process ends. One instance per program; inert on every other platform.
class WaylandSession {
  public:
    WaylandSession(QWidget* window, std::function<void()> save);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

  private:
    std::unique_ptr<KeepFixedSizeOnWayland> fixedSize_;
    std::unique_ptr<SaveOnLostConnection> saveOnLoss_;
};

}  // namespace vomb::run
