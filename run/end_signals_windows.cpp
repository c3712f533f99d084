#include "run/end_signals.h"

namespace vomb::run {

// Windows ends a window program by messages, not signals: a close from outside (taskkill without
// /F) arrives as the window's close, and a logoff or shutdown as the session manager's save
// request (commitDataRequest), both handled where the POSIX build handles them. Nothing to watch.
EndSignals::EndSignals(std::function<void()> on_end, QObject* parent)
    : QObject(parent), onEnd_(std::move(on_end)) {}

EndSignals::~EndSignals() = default;

void EndSignals::Drain() {}

}  // namespace vomb::run
