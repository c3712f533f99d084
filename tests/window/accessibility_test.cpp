// What the window gives a screen reader, offscreen: the fields' text with one attribute run over
// the whole amount, the names of the pages and help texts, and what the hidden announcers hold
// after a calculation and a page change. Offscreen Qt sends no accessibility events at all;
// screen_reader_test.sh shows the events and what Orca makes of them.
#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "tests/window/qt_test_support.h"
#include "ui/Unit1.h"
#include "ui/accessibility.h"
#include "ui/controls.h"

namespace {

// The names held by the window's announcers of `role`: its hidden direct children with that
// role. Two of each take turns.
QStringList Announced(const TForm1& form, QAccessible::Role role) {
    QStringList names;
    for (QObject* child : form.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isVisible()) continue;
        QAccessibleInterface* const iface = QAccessible::queryAccessibleInterface(widget);
        if (iface != nullptr && iface->role() == role) names << iface->text(QAccessible::Name);
    }
    names.sort();
    return names;
}

QAccessibleTextInterface* TextOf(QWidget* widget) {
    QAccessibleInterface* const iface = QAccessible::queryAccessibleInterface(widget);
    return iface == nullptr ? nullptr : iface->textInterface();
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }
    void init() { form_.Open(); }
    void cleanup() { form_.Close(); }

    // Qt's line edit reported an empty run at each offset, and Orca spoke every amount one
    // character short; every offset of a field now lies in one run over the whole text.
    void amountsAreOneRun_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("input 0,00") << "pribil"
                                    << "0,00";
        QTest::newRow("input 240000,00") << "pribil"
                                         << "240000,00";
        QTest::newRow("rate 18,00") << "nds"
                                    << "18,00";
        QTest::newRow("result -62400,00") << "bmor"
                                          << "-62400,00";
        QTest::newRow("total 35,18") << "inp"
                                     << "35,18";
    }
    void amountsAreOneRun() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        auto* edit = form_->findChild<vomb::ui::FieldEdit*>(field);
        QVERIFY(edit != nullptr);
        edit->Write(text);
        edit->selectAll();
        QAccessibleTextInterface* const iface = TextOf(edit);
        QVERIFY(iface != nullptr);
        const int count = static_cast<int>(text.size());
        QCOMPARE(iface->characterCount(), count);
        for (int offset = 0; offset < count; ++offset) {
            int start = -1;
            int end = -1;
            iface->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, count);
        }
        int start = -1;
        int end = -1;
        iface->selection(0, &start, &end);
        QCOMPARE(iface->text(start, end), text);
        QCOMPARE(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Value), text);
        QCOMPARE(QAccessible::queryAccessibleInterface(edit)->state().readOnly, edit->isReadOnly());
    }

    void pagesAndHelpTextsHaveNames() {
        const QStringList pages = {QStringLiteral("НП и НДС"), QStringLiteral("Пенс. фонд"),
                                   QStringLiteral("Помощь")};
        for (int i = 0; i < pages.size(); ++i) {
            QAccessibleInterface* const page =
                QAccessible::queryAccessibleInterface(form_->PageControl1->widget(i));
            QCOMPARE(page->role(), QAccessible::PageTab);
            QCOMPARE(page->text(QAccessible::Name), pages[i]);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(form_->Memo1)->text(QAccessible::Name),
                 QStringLiteral("О программе"));
        QCOMPARE(QAccessible::queryAccessibleInterface(form_->Memo2)->text(QAccessible::Name),
                 QStringLiteral("Как пользоваться"));
    }

    // Enter in a field: the totals are said, each time, and the twelve
    // results become the description of both total fields.
    void calculationSaysTotals() {
        const std::pair<vomb::ui::AmountEdit*, const char*> inputs[] = {{form_->pribil, "240000"},
                                                                        {form_->np, "24"},
                                                                        {form_->mb, "2"},
                                                                        {form_->nds, "18"},
                                                                        {form_->vicheti, "1000"}};
        for (const auto& [edit, text] : inputs) edit->Write(QString::fromLatin1(text));
        const QString totals = QStringLiteral("Итого налогов 84423,73 р., 35,18 %");
        QCOMPARE(Announced(*form_.get(), QAccessible::Paragraph), QStringList({"", ""}));
        vomb::test::SendKey(form_->vicheti, Qt::Key_Return, QStringLiteral("\r"));
        QCOMPARE(Announced(*form_.get(), QAccessible::Paragraph), QStringList({"", totals}));
        // Orca does not speak again the object it is on: the next run says it through the other.
        vomb::test::SendKey(form_->vicheti, Qt::Key_Return, QStringLiteral("\r"));
        QCOMPARE(Announced(*form_.get(), QAccessible::Paragraph), QStringList({totals, totals}));

        const QString all = QStringLiteral(
            "Итого налогов 84423,73 р., 35,18 %; НП 57600,00 р.; Местн. бюджет 4800,00 р.; "
            "Бюджет муниц. обр. 52800,00 р., 22,00 %; Сумма НДС 27823,73 р.; "
            "Налоговая база 154576,27 р.; НДС 26823,73 р.; Часть 1 соц. взноса 0,00 р.; "
            "Часть 2 соц. взноса 0,00 р.; Часть 3 соц. взноса 0,00 р.");
        QCOMPARE(vomb::ui::AllResultsText(form_->Results()), all);
        QCOMPARE(form_->inr->accessibleDescription(), all);
        QCOMPARE(form_->inp->accessibleDescription(), all);
    }

    // A failed calculation says nothing: the error report speaks for itself.
    void failedCalculationSaysNothing() {
        form_->pribil->Write(QStringLiteral("abc"));
        vomb::test::BoxAnswerer answerer;
        vomb::test::SendKey(form_->pribil, Qt::Key_Return, QStringLiteral("\r"));
        QCOMPARE(answerer.count, 1);
        QCOMPARE(Announced(*form_.get(), QAccessible::Paragraph), QStringList({"", ""}));
    }

    // A page change that leaves the focus where it was says the new page's name; one that
    // carries the focus into the new page leaves that to the page, the field's named parent.
    void pageChangeSaysPageName() {
        form_->pribil->setFocus();
        QTest::keyClick(form_->pribil, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form_->PageControl1->currentIndex(), 1);
        QCOMPARE(Announced(*form_.get(), QAccessible::PageTab), QStringList({"", "Пенс. фонд"}));
        QTest::keyClick(form_->pribil, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(Announced(*form_.get(), QAccessible::PageTab),
                 QStringList({"Пенс. фонд", "Помощь"}));

        form_->Memo1->setFocus();
        QTest::keyClick(form_->Memo1, Qt::Key_Y, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), form_->np);
        QCOMPARE(Announced(*form_.get(), QAccessible::PageTab),
                 QStringList({"Пенс. фонд", "Помощь"}));
    }

  private:
    vomb::test::ShownForm form_;
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
