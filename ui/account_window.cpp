#include "ui/account_window.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "ui/field_rules.h"
#include "ui/qt_screen_change_keeps_fonts.h"

namespace vomb::ui {

namespace {

QString Title() { return QStringLiteral("Как получено"); }
// In the main window's design pixels (a text height of 16): long enough for a result's block
// and wide enough for its formula with figures.
constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 440;
constexpr int kDesignTextHeight = 16;

}  // namespace

AccountWindow::AccountWindow(QWidget* owner, int text_height)
    : QWidget(owner, Qt::Window), text_(new QPlainTextEdit(this)), textHeight_(text_height) {
    setObjectName(QStringLiteral("AccountWindow"));
    setWindowTitle(Title());
    setFont(owner->font());
    resize(ScaleLength(kDesignWidth, text_height, kDesignTextHeight),
           ScaleLength(kDesignHeight, text_height, kDesignTextHeight));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    text_->setObjectName(QStringLiteral("AccountText"));
    text_->setReadOnly(true);
    // Read-only Qt text is selectable by the mouse only; the keyboard user selects and copies too,
    // and reads it line by line with the caret.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setTabChangesFocus(true);
    text_->setAccessibleName(Title());
    setFocusProxy(text_);
    auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close_key, &QShortcut::activated, this, &QWidget::close);
}

void AccountWindow::SetAccount(const AccountText& text, std::optional<ResultField> at) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(text.lines.size()));
    for (const std::string& line : text.lines) lines << QString::fromStdString(line);
    int top = 0;
    at_.reset();
    if (at && text.result_lines[*at]) {
        at_ = at;
        top = static_cast<int>(*text.result_lines[*at]);
    }
    SetLines(lines.join(u'\n'), top);
}

void AccountWindow::SetNothingCalculated() {
    at_.reset();
    SetLines(QStringLiteral("Ничего ещё не рассчитано.\n"
                            "Введите данные и нажмите «Расчёт» (Enter): здесь появится, "
                            "как получен каждый результат."),
             0);
}

void AccountWindow::Open() {
    show();
    raise();
    activateWindow();
    text_->setFocus(Qt::ActiveWindowFocusReason);
    ScrollToTopLine();
}

void AccountWindow::FollowOwner(int text_height) {
    // It may itself have been on a screen of another dpi, after which Qt keeps its widgets' fonts.
    InheritFontsAgain(*this);
    setFont(parentWidget()->font());
    resize(ScaleLength(width(), text_height, textHeight_),
           ScaleLength(height(), text_height, textHeight_));
    textHeight_ = text_height;
}

void AccountWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Back to the main window: without a window manager nobody else would give it the keyboard.
    parentWidget()->activateWindow();
}

void AccountWindow::SetLines(const QString& text, int top_line) {
    if (text != text_->toPlainText()) text_->setPlainText(text);
    // Its first line says what the window holds: a screen reader gives it with the name.
    text_->setAccessibleDescription(text.section(u'\n', 0, 0));
    topLine_ = top_line;
    ScrollToTopLine();
}

void AccountWindow::ScrollToTopLine() {
    // The caret at the block's first line; scrolled from the end, the block comes to the top.
    text_->moveCursor(QTextCursor::End);
    text_->ensureCursorVisible();
    text_->setTextCursor(QTextCursor(text_->document()->findBlockByNumber(topLine_)));
    text_->ensureCursorVisible();
}

}  // namespace vomb::ui
