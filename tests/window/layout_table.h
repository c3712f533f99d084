// The window's layout as the tests expect it, written out once: every control with its kind,
// parent, place and size in design pixels (120 dpi, a text height of 16) and its text; and the
// check that nothing is cut off or overlapped. The window test reads it at 120 dpi, the dpi test
// after each change of dpi.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <vector>

#include "ui/Unit1.h"
#include "ui/controls.h"
#include "ui/field_rules.h"

namespace vomb::test {

// One row of the expected layout, which ExpectedLayout lists and CheckControl compares with a live
// window. The name finds the control by its object name, the kind is a class name with its
// namespace, and the parent is the object name of the widget that directly holds it. Places count
// from that parent, so rows on different pages may share coordinates. CheckEverythingFits does not
// read the rows; it measures the window itself.
struct ExpectedControl {
    QString name;
    QString kind;
    QString parent;
    QRect design;  // a label's width -1: as wide as its text
    QString text;
};

inline std::vector<ExpectedControl> ExpectedLayout() {
    // These have to be the full class names, because they are handed to QObject::inherits, which
    // knows a class by its name with the namespace. A class derived from the named one matches
    // too.
    const QString label = "QLabel", input = "vomb::ui::AmountEdit", result = "vomb::ui::FieldEdit",
                  bevel = "vomb::ui::Bevel", memo = "QPlainTextEdit";
    const QString form = "Form1", p1 = "TabSheet1", p2 = "TabSheet2", p3 = "TabSheet3";
    const QString r = QString::fromUtf8("р."), pc = "%", zero = "0,00";
    auto text = [](const char* s) { return QString::fromUtf8(s); };
    std::vector<ExpectedControl> rows;
    // Takes left, top, width and height, not right and bottom.
    auto row = [&rows](const QString& name, const QString& kind, const QString& parent, int l,
                       int t, int w, int h, const QString& shown) {
        rows.push_back({name, kind, parent, QRect(l, t, w, h), shown});
    };
    row("Label1", label, form, 9, 0, -1, 16, text("Прибыль"));
    row("pribil", input, form, 81, 0, 89, 24, zero);
    row("Label3", label, form, 177, 0, -1, 16, r);
    // The ampersand marks the shortcut letter. QPushButton::text returns it too, so it belongs in
    // the expected text.
    row("BitBtn1", "QPushButton", form, 305, 0, 89, 25, text("&Расчёт"));
    // The pages lie inside this control, which ends at 32 + 265 = 297, above the totals that start
    // at 304. Its text column stays empty and is not compared.
    row("PageControl1", "QTabWidget", form, 0, 32, 433, 265, "");
    row("Label12", label, form, 9, 304, -1, 16, text("Итого налогов"));
    row("inp", result, form, 169, 304, 89, 24, zero);
    row("Label23", label, form, 265, 304, -1, 16, pc);
    row("inr", result, form, 305, 304, 89, 24, zero);
    row("Label22", label, form, 401, 304, -1, 16, r);

    row("Label2", label, p1, 9, 8, -1, 16, text("НП"));
    row("np", input, p1, 81, 8, 89, 24, zero);
    row("Label4", label, p1, 177, 8, -1, 16, pc);
    row("npr", result, p1, 305, 8, 89, 24, zero);
    row("Label9", label, p1, 401, 8, -1, 16, r);
    row("Label5", label, p1, 9, 40, -1, 16, text("Местн. бюджет"));
    row("mb", input, p1, 169, 40, 89, 24, zero);
    row("Label6", label, p1, 265, 40, -1, 16, pc);
    row("mbr", result, p1, 305, 40, 89, 24, zero);
    row("Label10", label, p1, 401, 40, -1, 16, r);
    row("Label8", label, p1, 9, 72, -1, 16, text("Бюджет муниц. обр."));
    row("bmop", result, p1, 169, 72, 89, 24, zero);
    row("Label38", label, p1, 265, 72, -1, 16, pc);
    row("bmor", result, p1, 305, 72, 89, 24, zero);
    row("Label11", label, p1, 401, 72, -1, 16, r);
    row("Bevel2", bevel, p1, 1, 104, 409, 9, "");
    row("Label13", label, p1, 9, 112, -1, 16, text("НДС"));
    row("nds", input, p1, 81, 112, 89, 24, zero);
    row("Label14", label, p1, 177, 112, -1, 16, pc);
    row("ndsr", result, p1, 305, 112, 89, 24, zero);
    row("Label19", label, p1, 401, 112, -1, 16, r);
    row("Label15", label, p1, 9, 144, -1, 16, text("Налоговая база"));
    row("nb", result, p1, 169, 144, 89, 24, zero);
    row("Label16", label, p1, 265, 144, -1, 16, r);
    row("Label18", label, p1, 9, 176, -1, 16, text("Сумма НДС"));
    row("snds", result, p1, 169, 176, 89, 24, zero);
    row("Label17", label, p1, 265, 176, -1, 16, r);
    row("Label20", label, p1, 9, 208, -1, 16, text("Вычеты"));
    row("vicheti", input, p1, 169, 208, 89, 24, zero);
    row("Label21", label, p1, 265, 208, -1, 16, r);

    row("Label7", label, p2, 8, 8, -1, 16, text("Страховая ч. ПФ"));
    row("scpf", input, p2, 169, 8, 89, 24, zero);
    row("Label24", label, p2, 265, 8, -1, 16, r);
    row("Label25", label, p2, 8, 40, -1, 16, text("Накопит. ч. ПФ"));
    row("ncpf", input, p2, 169, 40, 89, 24, zero);
    row("Label26", label, p2, 265, 40, -1, 16, r);
    row("Label28", label, p2, 8, 72, -1, 16, text("Единый соц. взнос"));
    row("esv", input, p2, 169, 72, 89, 24, zero);
    row("Label27", label, p2, 265, 72, -1, 16, r);
    row("Label29", label, p2, 9, 104, -1, 16, text("Часть 1 соц. взноса"));
    row("c1p", input, p2, 169, 104, 89, 24, zero);
    row("Label30", label, p2, 265, 104, -1, 16, pc);
    row("c1r", result, p2, 305, 104, 89, 24, zero);
    row("Label35", label, p2, 401, 104, -1, 16, r);
    row("Label31", label, p2, 9, 136, -1, 16, text("Часть 2 соц. взноса"));
    row("c2p", input, p2, 169, 136, 89, 24, zero);
    row("Label32", label, p2, 265, 136, -1, 16, pc);
    row("c2r", result, p2, 305, 136, 89, 24, zero);
    row("Label36", label, p2, 401, 136, -1, 16, r);
    row("Label33", label, p2, 9, 168, -1, 16, text("Часть 3 соц. взноса"));
    row("c3p", input, p2, 169, 168, 89, 24, zero);
    row("Label34", label, p2, 265, 168, -1, 16, pc);
    row("c3r", result, p2, 305, 168, 89, 24, zero);
    // The place is 398 here, while the unit labels in the rows above stand at 401. The geometry is
    // compared exactly, so such odd values must not be evened out.
    row("Label37", label, p2, 398, 168, -1, 16, r);

    row("Memo1", memo, p3, 8, 8, 409, 81,
        text("vomb 1.0\nРасчёт налогов индивидуального предпринимателя\n"
             "Авторы: команда разработчиков vomb\nСайт: https://vomb.example.org"));
    row("Bevel1", bevel, p3, 1, 104, 409, 9, "");
    // The line breaks and the spaces before some of them are part of the expected text, as
    // toPlainText is compared character by character.
    row("Memo2", memo, p3, 8, 112, 409, 113,
        text("Укажите прибыль.\n"
             "Заполните процентные ставки НП и НДС. Укажите при \n"
             "необходимости вычеты.\n"
             "Заполните при необходимости отчисления в пенсионный \n"
             "фонд и процентную разбивку единого социального налога.\n"
             "Нажмите кнопку \"Расчёт\"."));
    return rows;
}

// The control of `row` in `form`, checked against the row with every length scaled by
// `textHeight` over 16. Positions on the window count from its client area, inside a blank
// border of 4 design pixels; labels are as wide as their text.
inline void CheckControl(const TForm1& form, const ExpectedControl& row, int textHeight) {
    // With a text height of 20, for example, a field 24 high becomes 30 and the border of 4
    // becomes 5.
    auto scaled = [textHeight](int length) { return ui::ScaleLength(length, textHeight, 16); };
    auto* control = form.findChild<QWidget*>(row.name);
    // A failed check returns from this function only, not from the test that called it, so a
    // caller going through several rows carries on unless it asks QTest::currentTestFailed.
    QVERIFY2(control, qPrintable(row.name));
    QVERIFY2(control->inherits(qPrintable(row.kind)), control->metaObject()->className());
    QCOMPARE(control->parentWidget()->objectName(), row.parent);
    QCOMPARE(control->font().pixelSize(), form.font().pixelSize());

    // The border is scaled on its own and then added, and left, top, width and height are scaled
    // one by one. Scaling a sum or a right edge instead could differ by a pixel through rounding.
    // At a height of 16 pribil is expected at 81 + 4 = 85.
    const int offset = row.parent == "Form1" ? scaled(4) : 0;
    QRect expected(scaled(row.design.left()) + offset, scaled(row.design.top()) + offset,
                   scaled(row.design.width()), scaled(row.design.height()));
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // Replaces the scaled -1 from the table; the real width depends on the font and cannot be
        // written down as a number.
        expected.setWidth(label->sizeHint().width());
        QCOMPARE(label->text(), row.text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(edit->text(), row.text);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), row.text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        QCOMPARE(memo->toPlainText(), row.text);
    }
    // The message names the control and gives the found rectangle first, since a bare comparison
    // would not tell which row failed.
    QVERIFY2(control->geometry() == expected,
             qPrintable(QStringLiteral("%1: (%2,%3 %4x%5), expected (%6,%7 %8x%9)")
                            .arg(row.name)
                            .arg(control->x())
                            .arg(control->y())
                            .arg(control->width())
                            .arg(control->height())
                            .arg(expected.x())
                            .arg(expected.y())
                            .arg(expected.width())
                            .arg(expected.height())));
}

// Nothing is cut off or overlapped: every control inside its page or the client area, no two
// controls of a page on each other, every label as wide and high as its text, every tab inside
// the tab row, and both help texts without a scroll bar. Shows each page in turn.
inline void CheckEverythingFits(TForm1& form) {
    // Works the border out from the window itself: pribil has a design left of 81, so at a text
    // height of 16 this is 85 - 81 = 4. If that row of the table moves, this number has to move
    // with it.
    const int margin = form.pribil->x() - ui::ScaleLength(81, form.TextHeight(), 16);
    const QRect client = form.rect().adjusted(margin, margin, -margin, -margin);
    for (QWidget* page : {form.TabSheet1, form.TabSheet2, form.TabSheet3}) {
        // A hidden page may not have its final geometry yet, so it is shown and the waiting events
        // are handled before anything is measured. The window is left on the last page, TabSheet3.
        form.PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        // Only direct children, because the inner widgets of a memo, such as its viewport and
        // scroll bars, lie on the memo and have coordinates relative to it.
        const QList<QWidget*> controls =
            page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* control : controls) {
            QVERIFY2(page->rect().contains(control->geometry()),
                     qPrintable(control->objectName()));
            for (QWidget* other : controls) {
                // Bevels may touch their neighbours: Bevel2 covers the pixel rows 104 to 112, and
                // Label13 on the same page starts at 112.
                if (other != control && !control->inherits("vomb::ui::Bevel") &&
                    !other->inherits("vomb::ui::Bevel")) {
                    QVERIFY2(!control->geometry().intersects(other->geometry()),
                             qPrintable(control->objectName() + " " + other->objectName()));
                }
            }
        }
        const QTabBar* bar = form.PageControl1->tabBar();
        // Both rectangles are in the tab bar's own coordinates. A tab that no longer fits the row
        // would reach past the bar's edge.
        QVERIFY(bar->rect().contains(bar->tabRect(form.PageControl1->indexOf(page))));
    }
    // Searches all levels, so the labels on the pages are covered as well as those on the window.
    // Their size hints do not depend on which page is shown.
    for (QLabel* label : form.findChildren<QLabel*>()) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        QVERIFY2(label->height() >= label->fontMetrics().height(),
                 qPrintable(label->objectName()));
    }
    for (QWidget* control : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden ones are no controls: the screen reader's announcers.
        if (!control->isVisibleTo(&form)) continue;
        // The visibility test above is relative to the form, so it does not depend on the window
        // itself being on the screen. The pages are covered only through PageControl1 here.
        QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
    }
    // Has to come after the loop over the pages: both memos are on TabSheet3, which is still
    // shown, so their scroll ranges are up to date. A maximum of 0 means there is nothing to
    // scroll to.
    for (QPlainTextEdit* memo : {form.Memo1, form.Memo2}) {
        QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
    }
}

}  // namespace vomb::test
