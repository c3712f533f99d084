// The window's own kinds of control: edit fields that select their text when entered from the
// keyboard, the amount input field with its key filter and typing limit, the separator line, and
// the button-face background of the results and help texts.
#pragma once

#include <QLineEdit>
#include <QProxyStyle>
#include <QString>
#include <QWidget>

class QFocusEvent;
class QKeyEvent;
class QPaintEvent;

namespace vomb::ui {

// A single-line field. Entering it any way but by a mouse click (or by the window becoming
// active again) selects its whole text, as Tab does in a plain QLineEdit.
class FieldEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit FieldEdit(QWidget* parent);

    // The program's way of setting the text: does nothing when the text is unchanged, since
    // QLineEdit::setText would still move the caret, drop the selection and the undo history.
    // Never limited by the typing limit.
    void Write(const QString& text);
    bool IsWriting() const { return writing_; }

  protected:
    void focusInEvent(QFocusEvent* event) override;

  private:
    bool writing_ = false;
};

// An input field for an amount. Keeps only digits, "," and "." of what the user types (see
// ClassifyAmountKey), turns Enter into enterPressed, and refuses any typing or pasting that would
// leave more than `limit` characters. QLineEdit's own maxLength cannot serve: it also cuts texts
// the program writes.
class AmountEdit : public FieldEdit {
    Q_OBJECT
  public:
    AmountEdit(int limit, QWidget* parent);

    int Limit() const { return limit_; }

  signals:
    void enterPressed(vomb::ui::AmountEdit* sender);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    friend class TypingLimitValidator;
    int limit_;
    QString previous_;  // the text before the edit that the validator is judging
};

// A separator line along the top edge of its box: a shadow line with a highlight line under it.
class Bevel : public QWidget {
    Q_OBJECT
  public:
    explicit Bevel(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Gives `control` the button-face colour as its background instead of the edit colour, and again
// whenever the desktop's colours change (a contrast theme, a dark theme switched while the program
// runs), for as long as the control lives.
void UseButtonFace(QWidget* control);

// The style of the tab row: the application's, with the tabs' vertical padding given. Qt pads
// Fusion's tabs by a dpi-scaled 15 pixels at 120 dpi, and its rounding at 96 dpi leaves page 1
// a pixel too short for its last row; a padding scaled with the text height fits at every dpi.
// The padding changes with the dpi; the tab bar measures its tabs again at its next font change.
class TabRowStyle : public QProxyStyle {
    Q_OBJECT
  public:
    TabRowStyle();

    void SetPadding(int padding) { padding_ = padding; }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;

  private:
    int padding_ = 0;
};

}  // namespace vomb::ui
