#include "ui/wayland_session.h"

namespace vomb::ui {

// No Wayland on Windows: Qt runs its Windows platform plugin, and the session stays inert.
bool PrepareForWayland(int /*argc*/, char* /*argv*/[]) {
    return false;
}

WaylandSession::WaylandSession(QWidget* window, std::function<void()> save)
    : window_(window), save_(std::move(save)) {}

WaylandSession::~WaylandSession() = default;

void WaylandSession::CheckConnection() {}

bool WaylandSession::eventFilter(QObject* watched, QEvent* event) {
    return QObject::eventFilter(watched, event);
}

}  // namespace vomb::ui
