// The main window: its controls and their places, the keyboard (Tab cycle, mnemonics, Enter),
// the calculation run from the window, the error report, and the scaling to the screen's dpi.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <map>
#include <vector>
#include <memory>

#include "tests/window/layout_table.h"
#include "tests/window/qt_test_support.h"
#include "ui/Unit1.h"
#include "ui/controls.h"
#include "ui/field_rules.h"
#include "ui/report_error.h"

using vomb::ui::AmountEdit;
using vomb::ui::FieldEdit;

namespace {

using vomb::test::BoxAnswerer;
using vomb::test::SendKey;
using vomb::test::TypeKeys;

using Texts = std::map<QString, QString>;

// The typical run: the inputs as typed, and the twelve results they give.
const Texts kTypicalKeys = {{"pribil", "1000000"}, {"np", "24"},         {"mb", "2"},
                            {"nds", "20"},         {"vicheti", "50000"}, {"scpf", "1800"},
                            {"ncpf", "600"},       {"esv", "20000"},     {"c1p", "28"},
                            {"c2p", "4"},          {"c3p", "3>6"}};
// What each field must read once the keys above are typed: an amount is completed to two decimals,
// so "1000000" becomes "1000000,00", and "3>6" becomes "3,60", the > standing for the comma. Both
// maps need the same names, as typicalRunTypedIn() looks up each typed field here with at().
const Texts kTypicalInputs = {
    {"pribil", "1000000,00"}, {"np", "24,00"},     {"mb", "2,00"},     {"nds", "20,00"},
    {"vicheti", "50000,00"},  {"scpf", "1800,00"}, {"ncpf", "600,00"}, {"esv", "20000,00"},
    {"c1p", "28,00"},         {"c2p", "4,00"},     {"c3p", "3,60"}};
// The figures can be checked by hand: npr is 24 % of 1000000; nb is (1000000 - 240000) / 1.2 =
// 633333,33; snds is 20 % of that, and ndsr is snds less the 50000 of vicheti. inr is 240000 +
// 20000 + 76666,67 + 1800 + 600 = 339066,67. The 20000 of esv is split in the ratio 28 : 4 : 3,6,
// so c1r is 20000 * 28 / 35.6 = 15730,34.
const Texts kTypicalResults = {{"npr", "240000,00"}, {"mbr", "20000,00"},   {"bmor", "220000,00"},
                               {"bmop", "22,00"},    {"snds", "126666,67"}, {"nb", "633333,33"},
                               {"ndsr", "76666,67"}, {"inr", "339066,67"},  {"inp", "33,91"},
                               {"c1r", "15730,34"},  {"c2r", "2247,19"},    {"c3r", "2022,47"}};

}  // namespace

// Qt Test runs the private slots as tests, and a slot named with _data supplies the rows for its
// namesake. init() and cleanup() run around each row, so a test may count on the form's starting
// state: first page, pribil focused, amounts at 0,00.
class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, before the first form is opened, so that sizes and colours do not depend on the
    // platform's native style.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void init() { form_.Open(); }
    void cleanup() { form_.Close(); }

    // Every control of the layout at 120 dpi: kind, parent, place, size and text.
    void layout_data() {
        // A row carries only the index; layout() calls ExpectedLayout() again and looks the
        // control up by it, so the table must come back in the same order on every call.
        QTest::addColumn<int>("index");
        const std::vector<vomb::test::ExpectedControl> rows = vomb::test::ExpectedLayout();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QTest::newRow(qPrintable(rows[i].name)) << static_cast<int>(i);
        }
    }

    void layout() {
        QFETCH(int, index);
        // Skipped rather than failed on other screens; scaling() and everythingFits() still check
        // the geometry there.
        if (form_->logicalDpiY() != 120) {
            QSKIP("the layout's figures hold at 120 dpi");
        }
        vomb::test::CheckControl(*form_.get(), vomb::test::ExpectedLayout().at(index), 16);
    }

    void window() {
        QCOMPARE(form_->windowTitle(), QString::fromUtf8("Расчёт налогов ИП"));
        // Equal minimum and maximum sizes mean the user cannot resize the window. The size itself
        // depends on the dpi, so scaling() checks it.
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        const QList<QSize> sizes = form_->windowIcon().availableSizes();
        QVERIFY(sizes.contains(QSize(16, 16)));
        QVERIFY(sizes.contains(QSize(32, 32)));
        QVERIFY(sizes.contains(QSize(48, 48)));  // a title bar at scale 2 or more
        QVERIFY(sizes.contains(QSize(64, 64)));

        QTabWidget* pages = form_->PageControl1;
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->currentWidget(), form_->TabSheet1);
        // The letter after each ampersand is the page's Alt mnemonic, the one pagesFromAnywhere()
        // presses.
        QCOMPARE(pages->tabText(0), QString::fromUtf8("&НП и НДС"));
        QCOMPARE(pages->tabText(1), QString::fromUtf8("Пенс. &фонд"));
        QCOMPARE(pages->tabText(2), QString::fromUtf8("&Помощь"));
    }

    void fields() {
        for (AmountEdit* input : form_->Inputs()) {
            QVERIFY(!input->isReadOnly());
            QCOMPARE(input->focusPolicy(), Qt::StrongFocus);
            QVERIFY(!input->accessibleName().isEmpty());
        }
        for (FieldEdit* result : form_->Results()) {
            QVERIFY(result->isReadOnly());
            QCOMPARE(result->palette().color(QPalette::Base),
                     form_->palette().color(QPalette::Button));
            // Only the two totals are stops in the Tab cycle. The other results take focus by
            // click alone, which still lets the user select and copy them.
            const bool tabStop = result == form_->inr || result == form_->inp;
            QCOMPARE(result->focusPolicy(), tabStop ? Qt::StrongFocus : Qt::ClickFocus);
            QVERIFY(!result->accessibleName().isEmpty());
        }
        QCOMPARE(form_->nds->accessibleName(), QString::fromUtf8("НДС, %"));
        QCOMPARE(form_->ndsr->accessibleName(), QString::fromUtf8("НДС, р."));
        QCOMPARE(form_->inp->accessibleName(), QString::fromUtf8("Итого налогов, %"));
        QCOMPARE(form_->pribil->Limit(), 50);
        QCOMPARE(form_->c3p->Limit(), 6);
    }

    // A theme switched while the window is open (a contrast theme, a dark one): the results and
    // help texts take its button face, the inputs its edit colour.
    void themeChangeFollowed() {
        // Kept so that the second pass of the loop both tests the switch back and restores the
        // application-wide palette for the tests that follow.
        const QPalette before = QApplication::palette();
        QPalette contrast{QColor(Qt::black)};
        contrast.setColor(QPalette::Button, QColor(0x10, 0x20, 0x30));
        contrast.setColor(QPalette::Base, QColor(0x40, 0x50, 0x60));
        contrast.setColor(QPalette::Text, QColor(Qt::white));
        // With equal button colours the loop would pass even if the form ignored the change.
        QVERIFY(before.color(QPalette::Button) != contrast.color(QPalette::Button));
        for (const QPalette& palette : {contrast, before}) {
            QApplication::setPalette(palette);
            // Lets the form handle the events the palette change has queued before any colour is
            // read.
            QApplication::processEvents();
            const QColor face = palette.color(QPalette::Button);
            for (FieldEdit* result : form_->Results())
                QCOMPARE(result->palette().color(QPalette::Base), face);
            for (QPlainTextEdit* memo : form_->findChildren<QPlainTextEdit*>()) {
                QCOMPARE(memo->palette().color(QPalette::Base), face);
                // The viewport is a widget of its own with its own palette, and it is the part
                // that shows the text, so the memo's colour alone would not prove enough.
                QCOMPARE(memo->viewport()->palette().color(QPalette::Base), face);
            }
            for (AmountEdit* input : form_->Inputs()) {
                QCOMPARE(input->palette().color(QPalette::Base), palette.color(QPalette::Base));
                QCOMPARE(input->palette().color(QPalette::Text), palette.color(QPalette::Text));
            }
        }
    }

    // Nothing is cut off or overlapped, at whatever dpi the test runs.
    void everythingFits() { vomb::test::CheckEverythingFits(*form_.get()); }

    // The font follows the dpi, then every length follows the font's text height over 16.
    void scaling() {
        struct Expected {
            int fontPixels, textHeight, width, height;
            QRect pribil;
        };
        // The second row follows from the first by the factor 13/16, rounded to the nearest pixel:
        // 441 * 13 / 16 = 358.3 gives 358, 336 gives 273, and the field's height of 24 gives 19.5,
        // hence 20. A change to the design size must therefore be carried into both rows.
        const std::map<int, Expected> expected = {
            {120, {14, 16, 441, 336, QRect(85, 4, 89, 24)}},
            {96, {11, 13, 358, 273, QRect(69, 3, 72, 20)}},
        };
        const auto found = expected.find(form_->logicalDpiY());
        if (found == expected.end()) {
            QSKIP("no figures for this dpi");
        }
        const Expected& e = found->second;
        QCOMPARE(form_->font().pixelSize(), e.fontPixels);
        QCOMPARE(form_->TextHeight(), e.textHeight);
        QCOMPARE(form_->size(), QSize(e.width, e.height));
        QCOMPARE(form_->pribil->geometry(), e.pribil);
    }

    void tabCycle_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("cycle");
        // These stops lie outside the pages and come first whichever page is open; the open page's
        // own fields follow the tab row, and then the cycle returns to pribil.
        const QStringList head = {"pribil", "BitBtn1", "inr", "inp", "PageControl1"};
        QTest::newRow("page 1") << 0 << head + QStringList{"np", "mb", "nds", "vicheti"};
        QTest::newRow("page 2") << 1
                                << head + QStringList{"scpf", "ncpf", "esv", "c1p", "c2p", "c3p"};
        QTest::newRow("page 3") << 2 << head + QStringList{"Memo1", "Memo2"};
    }

    void tabCycle() {
        QFETCH(int, page);
        QFETCH(QStringList, cycle);
        form_->PageControl1->setCurrentIndex(page);
        form_->pribil->setFocus(Qt::TabFocusReason);
        auto focusName = [] {
            QWidget* focus = QApplication::focusWidget();
            // The tab row is the tab widget's own tab bar.
            return qobject_cast<QTabBar*>(focus) ? focus->parentWidget()->objectName()
                                                 : focus->objectName();
        };
        // Focus starts on cycle[0], so the first Tab must reach cycle[1]. The modulo covers the
        // wrap: page 1 has 9 stops, and the ninth Tab gives 9 % 9 = 0, pribil again. On page 3
        // this also proves that Tab leaves a memo instead of being typed into it.
        for (int i = 1; i <= cycle.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusName(), cycle.at(i % cycle.size()));
            // Reaching a line edit by Tab selects all its text, so typing replaces the old value.
            // For the button, the tab row and the memos the cast gives null and the check is
            // passed over.
            if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                QCOMPARE(edit->selectedText(), edit->text());
            }
        }
        // The forward loop ended on pribil, so the first step back must reach the last stop and
        // the final one pribil. Qt reports Shift+Tab as Key_Backtab with Shift held.
        for (int i = cycle.size() - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focusName(), cycle.at(i));
        }
    }

    void firstActivation() {
        QCOMPARE(QApplication::focusWidget(), form_->pribil);
        // The amount is selected as soon as the window opens, which is why the single key 7 gives
        // "7,00" and is not inserted into "0,00".
        QCOMPARE(form_->pribil->selectedText(), QStringLiteral("0,00"));
        TypeKeys(form_->pribil, "7");
        QCOMPARE(form_->pribil->text(), QStringLiteral("7,00"));
    }

    void clickPlacesCaret() {
        form_->pribil->Write(QStringLiteral("1234,00"));
        // Focus is moved away first, so that the click is what brings it back. Unlike Tab, a click
        // must leave nothing selected.
        form_->BitBtn1->setFocus();
        QTest::mouseClick(form_->pribil, Qt::LeftButton, {}, QPoint(5, 12));
        QCOMPARE(QApplication::focusWidget(), form_->pribil);
        QVERIFY(!form_->pribil->hasSelectedText());
    }

    void readOnlyResultByClick() {
        form_->npr->Write(QStringLiteral("126666,67"));
        QTest::mouseClick(form_->npr, Qt::LeftButton, {}, QPoint(10, 12));
        QCOMPARE(QApplication::focusWidget(), form_->npr);
        QVERIFY(!form_->npr->hasSelectedText());
        // Typing and deleting must leave a result as it is, while selecting all and copying must
        // still work on it. The control characters passed with Ctrl+A and Ctrl+C are the text a
        // keyboard sends with them.
        SendKey(form_->npr, Qt::Key_5, "5");
        SendKey(form_->npr, Qt::Key_Backspace, "\b");
        QCOMPARE(form_->npr->text(), QStringLiteral("126666,67"));
        SendKey(form_->npr, Qt::Key_A, "\x01", Qt::ControlModifier);
        SendKey(form_->npr, Qt::Key_C, "\x03", Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("126666,67"));
        // Tab from a clicked field goes on from that field's place in the order.
        QTest::keyClick(form_->npr, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form_->mb);
    }

    void typicalRunTypedIn() {
        for (const auto& [name, keys] : kTypicalKeys) {
            auto* field = form_->findChild<AmountEdit*>(name);
            // A field can take focus only while its page is shown. The map runs in order of name,
            // not of page, so the page is chosen anew for each field; pribil lies outside the
            // pages, and for it the call changes nothing.
            form_->PageControl1->setCurrentWidget(field->parentWidget());
            // The Tab reason selects the old "0,00", so the keys replace it.
            field->setFocus(Qt::TabFocusReason);
            TypeKeys(field, keys);
            QCOMPARE(field->text(), kTypicalInputs.at(name));
        }
        QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);
        for (const auto& [name, text] : kTypicalResults) {
            QCOMPARE(form_->findChild<FieldEdit*>(name)->text(), text);
        }
    }

    void enterCalculatesFromEveryInput_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        for (const auto& [name, text] : kTypicalInputs) {
            QTest::newRow(qPrintable(name)) << name << int(Qt::Key_Return);
        }
        // One row is enough for the keypad key, which has a key code of its own; Return is tried
        // from each input.
        QTest::newRow("keypad Enter") << "c3p" << int(Qt::Key_Enter);
    }

    void enterCalculatesFromEveryInput() {
        QFETCH(QString, field);
        QFETCH(int, key);
        SetInputs(kTypicalInputs);
        auto* edit = form_->findChild<AmountEdit*>(field);
        // A caret in the middle of the text, with nothing selected, shows afterwards that Enter
        // neither edited the field nor moved the caret.
        edit->setCursorPosition(1);
        const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        SendKey(edit, key, "\r", modifiers);
        for (const auto& [name, text] : kTypicalResults) {
            QCOMPARE(form_->findChild<FieldEdit*>(name)->text(), text);
        }
        QCOMPARE(edit->text(), kTypicalInputs.at(field));
        QCOMPARE(edit->cursorPosition(), 1);
    }

    void enterPressesTheButtonOnlyWhenFocused() {
        SetInputs({{"pribil", "1000,00"}, {"np", "24,00"}});
        // inr is a result, neither an input nor the button, so Enter there must not calculate and
        // npr stays at 0,00. From the focused button the same key gives 24 % of 1000, that is
        // 240,00.
        form_->inr->setFocus();
        SendKey(form_->inr, Qt::Key_Return, "\r");
        QCOMPARE(form_->npr->text(), QStringLiteral("0,00"));
        form_->BitBtn1->setFocus();
        SendKey(form_->BitBtn1, Qt::Key_Return, "\r");
        QCOMPARE(form_->npr->text(), QStringLiteral("240,00"));
    }

    void failedRunChangesNoResult_data() {
        // Each row lists only the inputs that differ from the typical run; the test writes them
        // over a full set of good values.
        QTest::addColumn<Texts>("inputs");
        QTest::addColumn<QString>("message");
        // The message quotes the text with ",00" added, because Write completes even an amount
        // that is no number.
        QTest::newRow("no amount")
            << Texts{{"vicheti", "abc"}} << "'abc,00' is not a valid floating point value.";
        // The VAT base is divided by 1 + nds / 100, which is zero at -100.
        QTest::newRow("VAT of -100 %")
            << Texts{{"nds", "-100"}} << "Floating point division by zero.";
        QTest::newRow("out of range") << Texts{{"pribil", "500000000000000"}, {"np", "200"}}
                                      << "Invalid floating point operation.";
        QTest::newRow("markup stays text")
            << Texts{{"mb", "<b>1"}} << "'<b>1,00' is not a valid floating point value.";
    }

    void failedRunChangesNoResult() {
        QFETCH(Texts, inputs);
        QFETCH(QString, message);
        SetInputs(kTypicalInputs);
        // A good run first, so that the results hold known figures other than 0,00; a failed run
        // that cleared or partly rewrote them would then show.
        form_->BitBtn1->click();
        SetInputs(inputs);
        // Must exist before the key is sent: the report comes up during that call, and what was
        // caught is read straight after it.
        BoxAnswerer answerer;
        form_->pribil->setFocus();
        SendKey(form_->pribil, Qt::Key_Return, "\r");
        QCOMPARE(answerer.count, 1);
        QCOMPARE(answerer.text, message);
        QCOMPARE(answerer.icon, QMessageBox::Critical);
        QCOMPARE(answerer.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(answerer.title, QStringLiteral("window_test"));
        for (const auto& [name, text] : kTypicalResults) {
            QCOMPARE(form_->findChild<FieldEdit*>(name)->text(), text);
        }
        // The window is active again, so its shortcuts work after the report.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        // For a Cyrillic letter Qt's key code is its Unicode value, here 0x41F for П, the mnemonic
        // of the third page.
        SendKey(form_->pribil, 0x41F, QString::fromUtf8("п"), Qt::AltModifier);
        QCOMPARE(form_->PageControl1->currentIndex(), 2);
    }

    void reportMessage_data() {
        // The rows fix the rule of WithFinalStop: a full stop is added after a letter of either
        // alphabet, a digit or a colon. A message ending in other punctuation, a quote or a space
        // is unchanged, and an empty one stays empty.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Floating point overflow"
                                << "Floating point overflow.";
        QTest::newRow("digit") << "code 7"
                               << "code 7.";
        QTest::newRow("colon") << "see:"
                               << "see:.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        QTest::newRow("quote") << "'abc'"
                               << "'abc'";
        QTest::newRow("comma") << "a,"
                               << "a,";
        QTest::newRow("space") << "a "
                               << "a ";
        QTest::newRow("cyrillic") << QString::fromUtf8("Ошибка") << QString::fromUtf8("Ошибка.");
        QTest::newRow("empty") << ""
                               << "";
    }

    void reportMessage() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(vomb::ui::WithFinalStop(message), shown);
    }

    void pagesFromAnywhere_data() {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");
        // Qt Test requires a value's type to match its column exactly, so keys and modifiers go in
        // as plain int and are turned back into flags in the test.
        const int alt = Qt::AltModifier;
        const int ctrl = Qt::ControlModifier;
        auto cyr = [](const char* s) { return QString::fromUtf8(s); };
        QTest::newRow("Alt+П from pribil") << 0 << "pribil" << 0x41F << cyr("п") << alt << 2;
        QTest::newRow("Alt+Ф from np") << 0 << "np" << 0x424 << cyr("ф") << alt << 1;
        QTest::newRow("Alt+Н from Memo1") << 2 << "Memo1" << 0x41D << cyr("н") << alt << 0;
        // On a Latin layout the key that bears П on the Russian keyboard sends G, and in the same
        // way Ф is A and Н is Y. The mnemonics must answer to the key's place whichever layout is
        // active.
        QTest::newRow("Alt+G, Latin layout") << 0 << "pribil" << int(Qt::Key_G) << "g" << alt << 2;
        QTest::newRow("Alt+A from a memo") << 2 << "Memo2" << int(Qt::Key_A) << "a" << alt << 1;
        QTest::newRow("Alt+Y from BitBtn1") << 1 << "BitBtn1" << int(Qt::Key_Y) << "y" << alt << 0;
        // Ctrl+Tab goes from the last page to the first, 2 to 0, and with Shift added from 0 back
        // to 2.
        QTest::newRow("Ctrl+Tab from pribil, wraps")
            << 2 << "pribil" << int(Qt::Key_Tab) << "" << ctrl << 0;
        QTest::newRow("Ctrl+Tab from a memo")
            << 2 << "Memo1" << int(Qt::Key_Tab) << "" << ctrl << 0;
        QTest::newRow("Ctrl+Shift+Tab from inr, wraps")
            << 0 << "inr" << int(Qt::Key_Backtab) << "" << (ctrl | int(Qt::ShiftModifier)) << 2;
    }

    void pagesFromAnywhere() {
        QFETCH(int, startPage);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(int, page);
        form_->PageControl1->setCurrentIndex(startPage);
        auto* widget = form_->findChild<QWidget*>(from);
        widget->setFocus();
        // Makes sure the key really starts from the named control; it could not take focus if its
        // page were hidden, which is why the start page is set first.
        QCOMPARE(QApplication::focusWidget(), widget);
        // Compared again after the key, together with pribil's amount, to show that the shortcut
        // switched the page without also typing its letter or a tab into a text.
        const QString memoText = form_->Memo2->toPlainText() + form_->Memo1->toPlainText();
        SendKey(widget, key, text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form_->PageControl1->currentIndex(), page);
        QCOMPARE(form_->Memo2->toPlainText() + form_->Memo1->toPlainText(), memoText);
        QCOMPARE(form_->pribil->text(), QStringLiteral("0,00"));
    }

    void calculateFromAnywhere_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Alt+Р from pribil") << "pribil" << 0x420 << QString::fromUtf8("р");
        QTest::newRow("Alt+Р from a memo") << "Memo2" << 0x420 << QString::fromUtf8("р");
        // H is the key that bears Р on the Russian keyboard.
        QTest::newRow("Alt+H, Latin layout") << "np" << int(Qt::Key_H) << "h";
    }

    void calculateFromAnywhere() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, text);
        SetInputs({{"pribil", "1000,00"}, {"np", "24,00"}});
        auto* widget = form_->findChild<QWidget*>(from);
        form_->PageControl1->setCurrentWidget(widget->parentWidget());
        widget->setFocus();
        SendKey(widget, key, text, Qt::AltModifier);
        // Unlike Enter, the shortcut need not have finished when SendKey returns, so the result is
        // polled while events are processed. 24 % of 1000 is 240.
        QTRY_COMPARE(form_->npr->text(), QStringLiteral("240,00"));
        QCOMPARE(form_->pribil->text(), QStringLiteral("1000,00"));
    }

  private:
    // Sets the amounts directly, without focus or key events; fields not named keep their values.
    // Each name must be that of an AmountEdit on the form, as the pointer found is used at once.
    void SetInputs(const Texts& texts) {
        for (const auto& [name, text] : texts) {
            form_->findChild<AmountEdit*>(name)->Write(text);
        }
    }

    // Shared by all tests, but open only between init() and cleanup().
    vomb::test::ShownForm form_;
};

// Supplies main() with a QApplication and runs the slots above. The moc output included after it
// is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
