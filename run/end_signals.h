// The ends of a run that arrive from outside the window and would, left alone, kill the program
// without its end sequence, losing the inputs typed in this run. On POSIX these are signals
// (end_signals_posix.cpp); Windows ends a window program by messages that the window and the
// session handling already take (end_signals_windows.cpp).
#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace vomb::run {

// While it exists, such an end becomes a call of `on_end` from the event loop, never from inside
// a signal handler. One instance per program.
class EndSignals : public QObject {
    Q_OBJECT
  public:
    explicit EndSignals(std::function<void()> on_end, QObject* parent = nullptr);
    ~EndSignals() override;

    // True once one of the signals has arrived, also before the event loop ran.
    bool Arrived() const { return arrived_; }

  private:
    // Where the system has signals, the notifier watches what the handler hands on, and Drain
    // takes it in the event loop.
    void Drain();

    std::function<void()> onEnd_;
    QSocketNotifier* notifier_ = nullptr;
    bool arrived_ = false;
};

}  // namespace vomb::run
