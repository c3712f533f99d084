// The ends of a run that arrive as signals: SIGTERM (a session or service manager ending the
// session), SIGHUP (a closed terminal) and SIGINT (Ctrl+C). By default each would kill the
// program without its end sequence, and the inputs typed in this run would be lost.
#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace vomb::ui {

// While it exists, SIGTERM, SIGHUP and SIGINT become a call of `on_end` from the event loop.
// The signal handler only writes one byte to a pipe; a QSocketNotifier on the other end makes
// the call, so nothing unsafe runs inside the handler. One instance per program.
class EndSignals : public QObject {
    Q_OBJECT
  public:
    explicit EndSignals(std::function<void()> on_end, QObject* parent = nullptr);
    ~EndSignals() override;

    // True once one of the signals has arrived, also before the event loop ran.
    bool Arrived() const { return arrived_; }

  private:
    void Drain();

    std::function<void()> onEnd_;
    QSocketNotifier* notifier_ = nullptr;
    bool arrived_ = false;
};

}  // namespace vomb::ui
