#include "ui/wayland_session.h"

// Complete types for the members, which stay empty here.
#include "ui/qt_wayland_exit_on_lost_connection.h"
#include "ui/qt_wayland_maximise_of_fixed_size.h"

namespace vomb::ui {

// No Wayland on Windows: Qt runs its Windows platform plugin, and the session stays inert.
bool PrepareForWayland(int /*argc*/, char* /*argv*/[]) { return false; }

WaylandSession::WaylandSession(QWidget* /*window*/, std::function<void()> /*save*/) {}

WaylandSession::~WaylandSession() = default;

}  // namespace vomb::ui
