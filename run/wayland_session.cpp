/*
 * Predicts from the command line and environment whether Qt will choose Wayland, early enough to
 * hook its messages; the session object later holds both workarounds for its lifetime.
 */
#include "run/wayland_session.h"

#include <string_view>
#include <utility>

#include <QByteArray>
#include <QtGlobal>

#include "run/qt_wayland_exit_on_lost_connection.h"
#include "run/qt_wayland_maximise_of_fixed_size.h"
#include "run/wayland_native.h"

namespace vomb::run {

bool PrepareForWayland(int argc, char* argv[]) {
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // The last option with a value overrides the environment variable; a trailing one without a
    // value is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") platform = argv[i + 1];
    }
    // With no platform asked for, Qt 6.4 tries Wayland first in a Wayland session.
    const bool on_wayland = platform.isEmpty() ? qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                                                     qgetenv("XDG_SESSION_TYPE") == "wayland"
                                               : platform.startsWith("wayland");
    if (on_wayland) WatchQtMessagesForLostConnection();
    return on_wayland;
}

WaylandSession::WaylandSession(QWidget* window, std::function<void()> save) {
    // Asks Qt itself, as the earlier answer was only a prediction. This also fills in the display
    // that SaveOnLostConnection's constructor reads, so it must come first.
    if (!wayland::Available()) return;
    saveOnLoss_ = std::make_unique<SaveOnLostConnection>(std::move(save));
    fixedSize_ = std::make_unique<KeepFixedSizeOnWayland>(window);
}

WaylandSession::~WaylandSession() = default;

}  // namespace vomb::run
