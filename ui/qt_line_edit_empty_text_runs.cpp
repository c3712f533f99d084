/*
 * Gives every FieldEdit an accessible interface that reports the field's text, caret, selection
 * and character positions to assistive technology. OneTextRunInterface builds it when the
 * accessibility factory asks, and UseOneTextRun clears out interfaces that were cached earlier, so
 * the factory must be installed before it runs. The interface object holds no copy of the text or
 * caret: each call reads or changes the widget itself. Edits from outside all end in the line
 * edit's setText, so slots on textChanged run for them too.
 */
#include "ui/qt_line_edit_empty_text_runs.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QWidget>

#include "ui/accessible_interfaces.h"
#include "ui/controls.h"

namespace vomb::ui {

namespace {

// An amount field as Qt's own line edit presents it, but with one run of text attributes over
// the whole text.
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
  public:
    explicit FieldAccessible(FieldEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Each static_cast picks the right base subobject before the pointer becomes void*;
        // returning a plain this would hand the caller the wrong address under multiple
        // inheritance.
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        // Asked anew at each call, so a field turned read-only stops offering edits. deleteText,
        // insertText and replaceText make no such check themselves and rely on this one.
        if (type == QAccessible::EditableTextInterface && !Edit()->isReadOnly()) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) {
            return Edit()->text();
        }
        return QAccessibleWidget::text(type);
    }

    void setText(QAccessible::Text type, const QString& text) override {
        if (type != QAccessible::Value) {
            QAccessibleWidget::setText(type, text);
        } else if (!Edit()->isReadOnly()) {
            Edit()->setText(text);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (Edit()->isReadOnly()) {
            state.readOnly = true;
        } else {
            state.editable = true;
        }
        state.selectableText = true;
        return state;
    }

    // Selection: a line edit has at most one.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && Edit()->hasSelectedText()) {
            *start = Edit()->selectionStart();
            *end = Edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) Edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        // Qt's line edit takes a length, not an end: start 2 and end 5 become setSelection(2, 3).
        if (index == 0) Edit()->setSelection(start, end - start);
    }

    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }

    QString text(int start, int end) const override {
        return Edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }

    QRect characterRect(int offset) const override {
        const QString text = Edit()->text();
        // The position after the last character is a valid caret place but has no character, so it
        // gives an empty rectangle, as does any offset in an empty field.
        if (offset < 0 || offset >= text.size()) return {};
        // The caret's rectangle is centred on the caret: the text starts the caret's advance
        // to its left, scrolled and framed as the field draws it.
        const QFontMetrics metrics(Edit()->font());
        const QRect caret = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // For example, with the caret's centre at x 50 after three characters 8 pixels wide each,
        // the text starts at 50 - 24 = 26, and the character at offset 1 starts at 26 + 8 = 34.
        // The start is negative when the field is scrolled far enough.
        const int origin =
            caret.center().x() - metrics.horizontalAdvance(text.left(Edit()->cursorPosition()));
        const QRect rect(origin + metrics.horizontalAdvance(text.left(offset)), caret.top(),
                         metrics.horizontalAdvance(text.mid(offset, 1)), caret.height());
        return {Edit()->mapToGlobal(rect.topLeft()), rect.size()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override {
        Edit()->setCursorPosition(end);
        Edit()->setCursorPosition(start);
    }

    // The fix: every character of a field looks alike, so one run spans the whole text.
    QString attributes(int offset, int* start, int* end) const override {
        const int count = characterCount();
        // In "392,00" any offset from 0 to 5 gives the run 0 to 6. An offset outside the text, and
        // so any offset in an empty field, gives an empty run at that offset.
        if (offset >= 0 && offset < count) {
            *start = 0;
            *end = count;
        } else {
            *start = *end = offset;
        }
        return {};
    }

    // Edits by an assistive technology, like typing: the field's change handling follows.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        // Replacing 0 to 3 of "392,00" by "40" sets "40,00". Insertion is the case of an empty
        // range, deletion that of an empty replacement.
        Edit()->setText(Edit()->text().replace(start, end - start, text));
    }

  private:
    FieldEdit* Edit() const { return static_cast<FieldEdit*>(widget()); }
};

}  // namespace

QAccessibleInterface* OneTextRunInterface(QObject* object) {
    auto* edit = qobject_cast<FieldEdit*>(object);
    // Null for any other object lets the factory go on to its next candidate. The cast also
    // accepts classes derived from FieldEdit, such as AmountEdit.
    return edit != nullptr ? new FieldAccessible(edit) : nullptr;
}

void UseOneTextRun(const QWidget& window) {
    // The search goes through all levels of children, so fields inside the tab pages are found as
    // well.
    for (FieldEdit* field : window.findChildren<FieldEdit*>()) {
        UseOwnInterface<FieldAccessible>(field);
    }
}

}  // namespace vomb::ui
