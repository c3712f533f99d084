#include "ui/accessibility.h"

#include <initializer_list>
#include <string_view>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QList>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

#include "calc/fields.h"
#include "ui/Unit1.h"
#include "ui/controls.h"

namespace vomb::ui {

namespace {

// An amount field as Qt's own line edit presents it, but with one run of text attributes over
// the whole text. Qt 6.4's line edit reports an empty run at every offset; Orca joins the runs
// into language ranges that then end one character before the text does, and it spoke every
// selected or current amount one character short: "0,0" for 0,00.
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
  public:
    explicit FieldAccessible(FieldEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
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
        if (offset < 0 || offset >= text.size()) return {};
        // The caret's rectangle is centred on the caret: the text starts the caret's advance
        // to its left, scrolled and framed as the field draws it.
        const QFontMetrics metrics(Edit()->font());
        const QRect caret = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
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
        Edit()->setText(Edit()->text().replace(start, end - start, text));
    }

  private:
    FieldEdit* Edit() const { return static_cast<FieldEdit*>(widget()); }
};

// Says what changed while the focus stays. Qt 6.4 sends a changed name or description as a
// reference to the object, which Orca 43 cannot speak; it has no notification role and drops
// active-descendant events. Orca does speak an object that reports the focus without being
// focusable, by its name; the real focus keeps its place, and Orca goes back to it with the
// next caret move or focus change. The widget itself is never shown.
class Announcer : public QWidget {
  public:
    // `said_as`: the role its announcements are said as. Orca keeps an object's role once read.
    Announcer(QWidget* window, QAccessible::Role said_as) : QWidget(window), role(said_as) {
        hide();
    }

    const QAccessible::Role role;
    bool last = false;  // said the latest announcement of its role
};

class AnnouncerAccessible : public QAccessibleWidget {
  public:
    explicit AnnouncerAccessible(Announcer* announcer)
        : QAccessibleWidget(announcer, announcer->role) {}
};

// A page is a nameless filler to Qt, which Orca passes over; as a named page tab, like a page
// of a GTK notebook, a focus carried into another page says which page it is.
class PageAccessible : public QAccessibleWidget {
  public:
    explicit PageAccessible(QWidget* page) : QAccessibleWidget(page, QAccessible::PageTab) {}
};

bool IsTabPage(const QWidget* widget) {
    const QWidget* stack = widget->parentWidget();
    return stack != nullptr && qobject_cast<const QStackedWidget*>(stack) != nullptr &&
           qobject_cast<const QTabWidget*>(stack->parentWidget()) != nullptr;
}

// Asked for each class of the object from its own upwards, before Qt's widget factory.
QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
    if (auto* edit = qobject_cast<FieldEdit*>(object)) {
        return new FieldAccessible(edit);
    }
    if (auto* announcer = dynamic_cast<Announcer*>(object)) {
        return new AnnouncerAccessible(announcer);
    }
    if (class_name == QLatin1String("QWidget") && IsTabPage(static_cast<QWidget*>(object))) {
        return new PageAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

// A control built while a screen reader was already listening has Qt's interface cached;
// dropped before the window shows, the next ask builds ours.
template <class Ours>
void UseOwnInterface(QWidget* widget) {
    QAccessibleInterface* const iface = QAccessible::queryAccessibleInterface(widget);
    if (iface != nullptr && dynamic_cast<Ours*>(iface) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text);
}

// "Caption value unit", with the values of neighbouring fields of one caption joined by commas:
// "Итого налогов 392,00 р., 39,20 %".
QStringList Sentences(const TForm1& window, std::initializer_list<ResultField> order) {
    const auto fields = window.Results();
    QStringList sentences;
    std::string_view caption;
    for (const ResultField field : order) {
        const FieldInfo& info = kResultFields[field];
        const QString value = fields[field]->text() + u' ' + Text(info.unit);
        if (!sentences.isEmpty() && info.caption == caption) {
            sentences.back() += QStringLiteral(", ") + value;
        } else {
            sentences << Text(info.caption) + u' ' + value;
            caption = info.caption;
        }
    }
    return sentences;
}

QString PageName(const QTabWidget& pages, int index) {
    return pages.tabText(index).remove(u'&');
}

}  // namespace

void SetUpScreenReader(TForm1* window) {
    QAccessible::installFactory(Factory);  // Qt ignores a second install
    for (FieldEdit* field : window->findChildren<FieldEdit*>()) {
        UseOwnInterface<FieldAccessible>(field);
    }
    // Two of each role, taking turns: Orca stays on the one it last spoke until the caret or
    // the focus moves, and does not speak the object it is on once more. Results are said as a
    // paragraph, for which Orca speaks no role; a page's name as a page tab, like the focus going
    // into a page.
    for (const QAccessible::Role role : {QAccessible::Paragraph, QAccessible::PageTab}) {
        UseOwnInterface<AnnouncerAccessible>(new Announcer(window, role));
        UseOwnInterface<AnnouncerAccessible>(new Announcer(window, role));
    }

    window->Memo1->setAccessibleName(QStringLiteral("О программе"));
    window->Memo2->setAccessibleName(QStringLiteral("Как пользоваться"));

    QTabWidget* const pages = window->PageControl1;
    for (int i = 0; i < pages->count(); ++i) {
        pages->widget(i)->setAccessibleName(PageName(*pages, i));
        UseOwnInterface<PageAccessible>(pages->widget(i));
    }
    QObject::connect(pages, &QTabWidget::currentChanged, window, [window, pages](int index) {
        const QWidget* focus = QApplication::focusWidget();
        // In the tab row Qt presents the new tab itself, and a focus carried into the new
        // page is presented with the page's name as its place.
        if (focus == nullptr || focus == pages->tabBar() || pages->isAncestorOf(focus)) return;
        Announce(window, PageName(*pages, index), QAccessible::PageTab);
    });
}

void AnnounceResults(TForm1* window) {
    const QString all = AllResultsText(*window);
    window->inr->setAccessibleDescription(all);
    window->inp->setAccessibleDescription(all);
    Announce(window, TotalsText(*window));
}

void Announce(QWidget* window, const QString& message, QAccessible::Role role) {
    // Announcer has no meta-object of its own, so findChildren would take it for any QWidget.
    QList<Announcer*> announcers;
    for (QObject* child : window->children()) {
        auto* announcer = dynamic_cast<Announcer*>(child);
        if (announcer != nullptr && announcer->role == role) announcers << announcer;
    }
    if (announcers.size() != 2 || !window->isActiveWindow()) return;
    Announcer* const announcer = announcers[0]->last ? announcers[1] : announcers[0];
    announcers[0]->last = false;
    announcers[1]->last = false;
    announcer->last = true;
    // The screen reader reads the name when it comes to the event, so the name stays.
    announcer->setAccessibleName(message);
    QAccessibleEvent event(announcer, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

QString TotalsText(const TForm1& window) {
    return Sentences(window, {kInr, kInp}).constFirst();
}

QString AllResultsText(const TForm1& window) {
    return Sentences(window,
                     {kInr, kInp, kNpr, kMbr, kBmor, kBmop, kSnds, kNb, kNdsr, kC1r, kC2r, kC3r})
        .join(QStringLiteral("; "));
}

}  // namespace vomb::ui
