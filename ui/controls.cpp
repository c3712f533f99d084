#include "ui/controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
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

namespace {

// The colour is copied into the control's palette, so it is copied again at each palette change:
// a change of the desktop's colours gives the control the new inherited button face beside its old
// background.
class ButtonFace : public QObject {
  public:
    explicit ButtonFace(QWidget* control) : QObject(control) {
        control->installEventFilter(this);
        Apply(control);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) Apply(static_cast<QWidget*>(watched));
        return false;
    }

  private:
    static void Apply(QWidget* control) {
        QPalette palette = control->palette();
        const QColor face = palette.color(QPalette::Button);
        // Also what ends the palette change that this very write causes.
        if (palette.color(QPalette::Base) == face) return;
        palette.setColor(QPalette::Base, face);
        control->setPalette(palette);
    }
};

}  // namespace

void UseButtonFace(QWidget* control) {
    new ButtonFace(control);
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
