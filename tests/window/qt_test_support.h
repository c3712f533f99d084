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

#include <memory>

#include "ui/Unit1.h"

namespace vomb::test {

inline void SendKey(QWidget* widget, int key, const QString& text,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key(key), text, modifiers);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key(key), text, modifiers);
}

// Types `keys` one by one: "\b" is Backspace, "\x7f" Delete (with the text a real X server gives
// it), ">" the right arrow, the rest the characters themselves.
inline void TypeKeys(QWidget* widget, const QString& keys) {
    for (const QChar c : keys) {
        switch (c.unicode()) {
            case u'\b':
                SendKey(widget, Qt::Key_Backspace, QStringLiteral("\b"));
                break;
            case 0x7F:
                SendKey(widget, Qt::Key_Delete, QStringLiteral("\x7f"));
                break;
            case u'>':
                SendKey(widget, Qt::Key_Right, QString());
                break;
            default:
                SendKey(widget, c.toUpper().unicode(), QString(c));
        }
    }
}

// The main window as Form1, shown and active, for the test functions of a test class:
// Open() in init(), Close() in cleanup().
class ShownForm {
  public:
    void Open() {
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void Close() {
        Form1 = nullptr;
        form_.reset();
    }
    TForm1* operator->() const { return form_.get(); }
    TForm1* get() const { return form_.get(); }

  private:
    std::unique_ptr<TForm1> form_;
};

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
