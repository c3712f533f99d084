// Qt 6.4 on Wayland: the title bar it draws has a maximise button whatever the window's flags, and
// it keeps a fixed-size window at its size even against a maximised configure (weston's own
// maximise key sends one regardless of size limits), for which weston ends the connection. The
// window takes back every maximise or full-screen request at once, and the compositor gets the
// size limits from the program instead of from Qt. tests/programs/qt_wayland_behaviour_test.sh says when
// Qt no longer does this.
#pragma once

#include <QObject>
#include <QSize>

class QEvent;
class QWidget;

namespace vomb::run {

// While it exists, on Wayland: keeps `window` out of the maximised and full-screen states.
class KeepFixedSizeOnWayland : public QObject {
    Q_OBJECT
  public:
    explicit KeepFixedSizeOnWayland(QWidget* window);
    ~KeepFixedSizeOnWayland() override;

  signals:
    void askAgain();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SendLimits();
    void KeepNormalState();
    void AskAgain();

    QWidget* window_ = nullptr;
    bool restoring_ = false;  // while the window itself leaves a state
    QSize fixedSize_;
};

}  // namespace vomb::run
