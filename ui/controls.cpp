#include "ui/controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QValidator>

#include "ui/field_rules.h"

namespace vomb::ui {

FieldEdit::FieldEdit(QWidget* parent) : QLineEdit(parent) {}

void FieldEdit::Write(const QString& text) {
    if (text == this->text()) {
        return;
    }
    writing_ = true;
    setText(text);
    writing_ = false;
}

void FieldEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
        case Qt::MouseFocusReason:
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            break;
        default:
            selectAll();
    }
}

// Judges every edit the user makes, typed, pasted (keys, menu, middle click) or dropped. Qt
// undoes an edit judged Invalid without any textChanged. Program writes are always Acceptable:
// an Invalid programmatic text would leave Qt thinking the field unacceptable, and it would then
// let the next too-long user edit through.
class TypingLimitValidator : public QValidator {
  public:
    explicit TypingLimitValidator(AmountEdit* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int& /*pos*/) const override {
        if (edit_->IsWriting() || !ExceedsTypingLimit(edit_->previous_, input, edit_->limit_)) {
            return Acceptable;
        }
        return Invalid;
    }

  private:
    AmountEdit* edit_;
};

AmountEdit::AmountEdit(int limit, QWidget* parent) : FieldEdit(parent), limit_(limit) {
    setText(QStringLiteral("0,00"));
    previous_ = text();
    // Connected before any other slot, so that it has run before a normalising write-back
    // starts the nested change and the nested change's own update then stands.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) { previous_ = now; });
    setValidator(new TypingLimitValidator(this));
    // An input method would deliver characters past keyPressEvent and its filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void AmountEdit::keyPressEvent(QKeyEvent* event) {
    switch (ClassifyAmountKey(event->key(), event->modifiers(), event->text())) {
        case KeyAction::kCalculate:
            event->accept();
            emit enterPressed(this);
            return;
        case KeyAction::kDrop:
            event->accept();
            return;
        case KeyAction::kPass:
            QLineEdit::keyPressEvent(event);
            return;
    }
}

Bevel::Bevel(QWidget* parent) : QWidget(parent) {}

void Bevel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const int right = width() - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, right, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, right, 1);
}

TabRowStyle::TabRowStyle() : QProxyStyle(QApplication::style()->name()) {}

int TabRowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
    if (metric == PM_TabBarTabVSpace) {
        return padding_;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace vomb::ui
