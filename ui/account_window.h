// The window "Как получено": the account of the calculation whose results the main window shows,
// as selectable text, opened at the block of one result. A window of its own beside the main
// window, which owns it; Esc closes it.
#pragma once

#include <optional>

#include <QWidget>

#include "calc/account.h"
#include "calc/taxes.h"

class QCloseEvent;
class QPlainTextEdit;

namespace vomb::ui {

class AccountWindow : public QWidget {
    Q_OBJECT
  public:
    // `owner` is the main window: its font (already scaled to the screen) and its text height,
    // by which the size scales as every length of the main window does.
    AccountWindow(QWidget* owner, int text_height);

    // Holds `text`, with `at`'s block at the top (or the first line without one) once shown.
    // Changes neither the window's visibility nor the focus: a new calculation made in the main
    // window updates an open account without taking the keyboard away.
    void SetAccount(const AccountText& text, std::optional<ResultField> at);
    // Holds the word that there is no calculation to account for yet.
    void SetNothingCalculated();
    // Shows the window, active, with the caret at the top line of what it holds.
    void Open();
    // The main window has been scaled to a new dpi: takes its font again, and scales its own
    // size, as the user left it, from the old text height to `text_height`.
    void FollowOwner(int text_height);

    QPlainTextEdit* Text() const { return text_; }
    std::optional<ResultField> At() const { return at_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void SetLines(const QString& text, int top_line);
    void ScrollToTopLine();

    QPlainTextEdit* text_;
    int textHeight_;
    std::optional<ResultField> at_;
    int topLine_ = 0;
};

}  // namespace vomb::ui
