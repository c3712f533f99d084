// Helpers shared by the window's Qt tests: key events shaped like the real ones, and an answerer
// for the modal error report.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTest>
#include <QTimer>

namespace vomb::test {

inline void SendKey(QWidget* widget, int key, const QString& text,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key(key), text, modifiers);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key(key), text, modifiers);
}

// Answers every modal message box that appears while it lives, remembering the last one.
class BoxAnswerer : public QObject {
  public:
    BoxAnswerer() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++count;
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                buttons = box->standardButtons();
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer_.start(20);
    }
    int count = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;

  private:
    QTimer timer_;
};

}  // namespace vomb::test
