#include "ui/accessibility.h"

#include <initializer_list>
#include <string_view>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

#include "calc/fields.h"
#include "ui/accessible_interfaces.h"
#include "ui/controls.h"
#include "ui/qt_line_edit_empty_text_runs.h"
#include "ui/qt_unspoken_accessible_changes.h"

namespace vomb::ui {

namespace {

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
    if (QAccessibleInterface* const iface = OneTextRunInterface(object)) return iface;
    if (QAccessibleInterface* const iface = AnnouncerInterface(object)) return iface;
    if (class_name == QLatin1String("QWidget") && IsTabPage(static_cast<QWidget*>(object))) {
        return new PageAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text);
}

// "Caption value unit", with the values of neighbouring fields of one caption joined by commas:
// "Итого налогов 392,00 р., 39,20 %".
QStringList Sentences(const ResultFields& fields, std::initializer_list<ResultField> order) {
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

void SetUpScreenReader(QWidget* window, QTabWidget* pages) {
    QAccessible::installFactory(Factory);  // Qt ignores a second install
    UseOneTextRun(*window);
    AddAnnouncers(window);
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

void AnnounceResults(QWidget* window, const ResultFields& results) {
    const QString all = AllResultsText(results);
    results[kInr]->setAccessibleDescription(all);
    results[kInp]->setAccessibleDescription(all);
    Announce(window, TotalsText(results));
}

QString TotalsText(const ResultFields& results) {
    return Sentences(results, {kInr, kInp}).constFirst();
}

QString AllResultsText(const ResultFields& results) {
    return Sentences(results,
                     {kInr, kInp, kNpr, kMbr, kBmor, kBmop, kSnds, kNb, kNdsr, kC1r, kC2r, kC3r})
        .join(QStringLiteral("; "));
}

}  // namespace vomb::ui
