// SIGTERM (a session or service manager ending the session), SIGHUP (a closed terminal) and
// SIGINT (Ctrl+C). The signal handler only writes one byte to a pipe; a QSocketNotifier on the
// other end makes the call, so nothing unsafe runs inside the handler.
#include "run/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include <QSocketNotifier>

namespace vomb::run {

namespace {

constexpr std::array kEndSignals{SIGTERM, SIGHUP, SIGINT};

// The self-pipe: [0] read by the event loop, [1] written by the signal handler.
int g_pipe[2] = {-1, -1};

extern "C" void OnEndSignal(int) {
    const int saved_errno = errno;
    const char byte = 1;
    // A full pipe already holds a pending end; losing this byte changes nothing.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved_errno;
}

}  // namespace

EndSignals::EndSignals(std::function<void()> on_end, QObject* parent)
    : QObject(parent), onEnd_(std::move(on_end)) {
    // Under qemu-user, which hides a program's handlers, the program tests take this pipe, seen
    // with the main thread waiting after it, as the sign that the handlers below are set.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::Drain);

    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals) sigaction(signal, &action, nullptr);
}

EndSignals::~EndSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndSignals) sigaction(signal, &action, nullptr);
    if (g_pipe[0] >= 0) {
        close(g_pipe[0]);
        close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

void EndSignals::Drain() {
    char bytes[64];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    arrived_ = true;
    if (onEnd_) onEnd_();
}

}  // namespace vomb::run
