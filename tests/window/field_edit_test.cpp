// The amount fields: the normalisation rule, the key filter and the typing limit, first as pure
// functions and then typed into the real window's fields with key events shaped like the ones a
// real X server sends (Delete with text 0x7F, Ctrl+V with 0x16, ...).
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "tests/window/qt_test_support.h"
#include "ui/Unit1.h"
#include "ui/controls.h"
#include "ui/field_rules.h"

using vomb::ui::AmountEdit;
using vomb::ui::KeyAction;

// Makes the enum a metatype, so that keyFilter_data can use it as a column type and keyFilter can
// fetch it. The macro specialises a Qt template, so it has to stay at global scope and above its
// first use.
Q_DECLARE_METATYPE(KeyAction)

namespace {

using vomb::test::SendKey;
using vomb::test::TypeKeys;

}  // namespace

// Qt Test runs each private slot as a test, except the reserved names initTestCase, init and
// cleanup and the slots ending in _data. A _data slot fills the table for the slot of the same
// name, so the two have to be renamed together, and the names in QFETCH have to match those in
// addColumn. The first three tables call the rule functions directly; the later tests drive the
// fields of the window in form_, which init opens and cleanup closes.
class FieldEditTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, before the first window is opened, so the windows get Fusion and not the default
    // style of the desktop the tests run on.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    // Qt Test calls init and cleanup around every row of a table, not just around every slot. The
    // refused paste rows count on this: they expect an untouched 0,00 without writing it first.
    void init() { form_.Open(); }
    // Runs after a failed check too, so a test that returns early still closes its window.
    void cleanup() { form_.Close(); }

    // The first point or comma becomes the decimal comma, and exactly two characters follow it,
    // filled up with zeros or cut. Without a separator ,00 is appended. The caret keeps its index
    // unless the text has become shorter than that.
    void normalisation_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");

        QTest::newRow("5 typed over everything") << "5" << 1 << "5,00" << 1;
        QTest::newRow("already normal") << "50,00" << 2 << "50,00" << 2;
        QTest::newRow("program writes 12,5") << "12,5" << 4 << "12,50" << 4;
        QTest::newRow("program writes 0") << "0" << 1 << "0,00" << 1;
        QTest::newRow("point for comma") << "12.5" << 4 << "12,50" << 4;
        // This is 12,34 with a 5 typed at caret 3. Only the 5 and the 3 fit behind the comma, so
        // the new digit pushes the last one out and the caret stays at 4.
        QTest::newRow("decimal typed over") << "12,534" << 4 << "12,53" << 4;
        // Rounding would give 12,35 here. The text shrinks from six characters to five, so the
        // caret is pulled back from 6 to the new end.
        QTest::newRow("digit at the end dropped") << "12,345" << 6 << "12,34" << 5;
        QTest::newRow("cut, not rounded") << "1,2345" << 6 << "1,23" << 4;
        // No leading zero is put in: the caret stays before the comma, so a digit typed next lands
        // in the whole part.
        QTest::newRow("emptied") << "" << 0 << ",00" << 0;
        QTest::newRow("comma only") << "," << 1 << ",00" << 1;
        QTest::newRow("point only") << "." << 1 << ",00" << 1;
        QTest::newRow("comma at start") << ",5" << 2 << ",50" << 2;
        QTest::newRow("point at start") << ".5" << 2 << ",50" << 2;
        QTest::newRow("comma at end") << "5," << 2 << "5,00" << 2;
        QTest::newRow("point at end") << "5." << 2 << "5,00" << 2;
        // The comma just typed at index 2 comes first and wins. The next two characters, 34,
        // become the decimals and the old ,00 falls off.
        QTest::newRow("comma moves forward") << "12,34,00" << 3 << "12,34" << 3;
        QTest::newRow("point moves comma forward") << "12.34,00" << 3 << "12,34" << 3;
        QTest::newRow("point after the decimals") << "1234,00." << 8 << "1234,00" << 7;
        QTest::newRow("comma deleted") << "1250" << 2 << "1250,00" << 2;
        // The old comma is now an ordinary character behind the first one, so it and one zero are
        // the two that stay. The next row goes on from here: a 5 typed at caret 3 gives 20,5,0,
        // which is cut to 20,5, with a comma as its last character.
        QTest::newRow("comma before comma") << "20,,00" << 3 << "20,,0" << 3;
        QTest::newRow("then a digit") << "20,5,0" << 4 << "20,5," << 4;
        // When a point stands before a comma the two change roles: 1.,20 is read as 1,.20 and cut
        // to 1,.2. In 1.2,3 below, the comma behind the 2 likewise comes out as a point, while in
        // 1,2.3 and 1,2,3 the later separator keeps its own sign.
        QTest::newRow("point before comma") << "1.,20" << 2 << "1,.2" << 2;
        QTest::newRow("point then comma") << "1.2,3" << 5 << "1,2." << 4;
        QTest::newRow("comma then point") << "1,2.3" << 5 << "1,2." << 4;
        QTest::newRow("two commas") << "1,2,3" << 5 << "1,2," << 4;
        QTest::newRow("point followed by comma") << "1.,5" << 4 << "1,.5" << 4;
        // The rule does not judge characters: letters and a minus stay and still get their ,00.
        // Keeping them out while typing is the key filter's work.
        QTest::newRow("letters stay") << "abc" << 3 << "abc,00" << 3;
        QTest::newRow("minus stays") << "-5" << 2 << "-5,00" << 2;
        QTest::newRow("non-ASCII separator-like text")
            << QString::fromUtf8("1٫5") << 3 << QString::fromUtf8("1٫5,00") << 3;
    }

    void normalisation() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        const auto once = vomb::ui::NormalizeAmountField(text, caret);
        QCOMPARE(once.text, expected);
        // The caret is part of the rule, because writing the text back into a field would
        // otherwise lose the place where the user is typing.
        QCOMPARE(once.caret, expectedCaret);
        // The nested run must find nothing left to change.
        QCOMPARE(vomb::ui::NormalizeAmountField(once.text, once.caret), once);
    }

    // Key and modifiers are int columns. Qt Test checks the type of each value streamed into a row
    // against its column and aborts on a mismatch, hence the int(...) casts around the Qt enums.
    void keyFilter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<KeyAction>("expected");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        const int keypad = Qt::KeypadModifier;
        const auto pass = KeyAction::kPass;
        const auto drop = KeyAction::kDrop;
        const auto calc = KeyAction::kCalculate;

        QTest::newRow("digit") << int(Qt::Key_7) << none << "7" << pass;
        QTest::newRow("comma") << int(Qt::Key_Comma) << none << "," << pass;
        QTest::newRow("point") << int(Qt::Key_Period) << none << "." << pass;
        QTest::newRow("keypad digit") << int(Qt::Key_1) << keypad << "1" << pass;
        // The keypad's decimal key sends a point or a comma depending on the keyboard layout, so
        // both have to pass; normalisation makes a comma of either.
        QTest::newRow("keypad decimal, us") << int(Qt::Key_Period) << keypad << "." << pass;
        QTest::newRow("keypad decimal, ru") << int(Qt::Key_Comma) << keypad << "," << pass;
        QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << drop;
        QTest::newRow("cyrillic letter") << 0x424 << none << QString::fromUtf8("ф") << drop;
        QTest::newRow("space") << int(Qt::Key_Space) << none << " " << drop;
        QTest::newRow("minus") << int(Qt::Key_Minus) << none << "-" << drop;
        QTest::newRow("keypad minus") << int(Qt::Key_Minus) << keypad << "-" << drop;
        QTest::newRow("shift+1") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << "!" << drop;
        // QChar::isDigit is true for this character, so the row holds the filter to ASCII digits.
        QTest::newRow("arabic-indic digit") << 0x663 << none << QString(QChar(0x663)) << drop;
        // The text alone does not decide: a 5 passes without a modifier but is dropped with Alt,
        // or with Ctrl and Alt together.
        QTest::newRow("alt+digit") << int(Qt::Key_5) << alt << "5" << drop;
        QTest::newRow("alt+letter") << int(Qt::Key_A) << alt << "a" << drop;
        QTest::newRow("ctrl+alt+digit") << int(Qt::Key_5) << (ctrl | alt) << "5" << drop;
        // A Qt line edit takes format characters such as this one as input even while Ctrl is
        // held, so Ctrl must not be a free pass for any text.
        QTest::newRow("ctrl+zero-width joiner")
            << int(Qt::Key_unknown) << ctrl << QString(QChar(0x200D)) << drop;
        // Either Enter key starts the calculation, and Shift makes no difference. With Ctrl or Alt
        // held the same key is dropped.
        QTest::newRow("Return") << int(Qt::Key_Return) << none << "\r" << calc;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << "\r" << calc;
        QTest::newRow("shift+Return")
            << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "\r" << calc;
        QTest::newRow("ctrl+Return") << int(Qt::Key_Return) << ctrl << "\r" << drop;
        QTest::newRow("alt+Return") << int(Qt::Key_Return) << alt << "\r" << drop;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << pass;
        QTest::newRow("ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << "\b" << drop;
        // Delete has to pass both with the text 0x7F and with none. A filter that looked at the
        // text before the key would take 0x7F for a character to drop.
        QTest::newRow("Delete, X") << int(Qt::Key_Delete) << none << "\x7f" << pass;
        QTest::newRow("Delete, QTest") << int(Qt::Key_Delete) << none << "" << pass;
        QTest::newRow("keypad Delete, NumLock off") << int(Qt::Key_Delete) << keypad << "" << pass;
        // With Ctrl held the text is a control character, numbered by the letter's place in the
        // alphabet: V is the 22nd letter and arrives as 0x16. Qt Test sends a plain v instead, so
        // the shortcuts have to pass with either text.
        QTest::newRow("ctrl+A, X") << int(Qt::Key_A) << ctrl << "\x01" << pass;
        QTest::newRow("ctrl+C, X") << int(Qt::Key_C) << ctrl << "\x03" << pass;
        QTest::newRow("ctrl+V, X") << int(Qt::Key_V) << ctrl << "\x16" << pass;
        QTest::newRow("ctrl+X, X") << int(Qt::Key_X) << ctrl << "\x18" << pass;
        QTest::newRow("ctrl+Z, X") << int(Qt::Key_Z) << ctrl << "\x1a" << pass;
        QTest::newRow("ctrl+shift+Z, X")
            << int(Qt::Key_Z) << (ctrl | int(Qt::ShiftModifier)) << "\x1a" << pass;
        QTest::newRow("ctrl+V, QTest") << int(Qt::Key_V) << ctrl << "v" << pass;
        QTest::newRow("shift+Insert")
            << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "" << pass;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "\x1b" << pass;
        QTest::newRow("Home") << int(Qt::Key_Home) << none << "" << pass;
    }

    void keyFilter() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(KeyAction, expected);
        QCOMPARE(vomb::ui::ClassifyAmountKey(key, Qt::KeyboardModifiers(modifiers), text),
                 expected);
    }

    // A change is refused when the new text is over the limit and also not shorter than the old
    // one. From 10000,00 with its 8 characters, 1000,00 is still over 6 but shorter, so it passes;
    // 10500,00 has 8 again and is refused. Without the second condition an overlong text could not
    // be deleted step by step.
    void typingLimitRule_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("exceeds");
        QTest::newRow("seventh character") << "100,00"
                                           << "1005,00" << 6 << true;
        QTest::newRow("three replaced by one") << "10000,00"
                                               << "105,00" << 6 << false;
        QTest::newRow("one replaced by one") << "10000,00"
                                             << "10500,00" << 6 << true;
        QTest::newRow("deleting from a long text") << "10000,00"
                                                   << "1000,00" << 6 << false;
        QTest::newRow("long paste") << "0,00"
                                    << "1234567,00" << 6 << true;
        QTest::newRow("paste that fits") << ",00"
                                         << "12,00" << 6 << false;
        // A text of exactly the limit still passes; the first length refused is one more.
        QTest::newRow("50 money characters")
            << QString(49, u'1') << QString(50, u'1') << 50 << false;
        QTest::newRow("51 money characters")
            << QString(50, u'1') << QString(51, u'1') << 50 << true;
    }

    void typingLimitRule() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, limit);
        QFETCH(bool, exceeds);
        QCOMPARE(vomb::ui::ExceedsTypingLimit(before, after, limit), exceeds);
    }

    // Key presses into the real fields: the worked cases that arise from typing, and the limit.
    void typing_data() {
        // The program writes the start text, the selection or caret is set, and then the keys go
        // in one by one, with the field normalised after each accepted change.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("start");  // written by the program
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");  // 0: a caret; -1: everything
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");

        // The 1 replaces everything and becomes 1,00 with the caret at 1, so the 8 lands before
        // the comma and gives 18,00.
        QTest::newRow("1 then 8 over everything") << "nds"
                                                  << "0,00" << 0 << -1 << "18"
                                                  << "18,00" << 2;
        QTest::newRow("decimal typed over") << "pribil"
                                            << "12,34" << 3 << 0 << "5"
                                            << "12,53" << 4;
        QTest::newRow("digit at the end dropped") << "pribil"
                                                  << "12,34" << 5 << 0 << "5"
                                                  << "12,34" << 5;
        QTest::newRow("backspace over everything") << "pribil"
                                                   << "0,00" << 0 << -1 << "\b"
                                                   << ",00" << 0;
        QTest::newRow("comma typed inside") << "pribil"
                                            << "1234,00" << 2 << 0 << ","
                                            << "12,34" << 3;
        QTest::newRow("point typed inside") << "pribil"
                                            << "1234,00" << 2 << 0 << "."
                                            << "12,34" << 3;
        QTest::newRow("point at the end") << "pribil"
                                          << "1234,00" << 7 << 0 << "."
                                          << "1234,00" << 7;
        // Backspace at caret 3 removes the comma and leaves 1250 with the caret at 2. The former
        // decimals join the whole part, so 12,50 turns into 1250,00.
        QTest::newRow("comma backspaced") << "pribil"
                                          << "12,50" << 3 << 0 << "\b"
                                          << "1250,00" << 2;
        QTest::newRow("comma before comma, then 5") << "pribil"
                                                    << "20,00" << 2 << 0 << ",5"
                                                    << "20,5," << 4;
        QTest::newRow("point before comma") << "pribil"
                                            << "1,20" << 1 << 0 << "."
                                            << "1,.2" << 2;
        // The 3 becomes 3,00 with the caret at 1, the > steps over the comma to 2, and the 6 gives
        // 3,600, which is cut to 3,60. Without the step the 6 would land in the whole part.
        QTest::newRow("decimals by moving past the comma") << "c3p"
                                                           << "0,00" << 0 << -1 << "3>6"
                                                           << "3,60" << 3;
        QTest::newRow("letters, space and minus dropped") << "pribil"
                                                          << "12,34" << 2 << 0 << "a -"
                                                          << "12,34" << 2;
        QTest::newRow("Delete as X sends it") << "pribil"
                                              << "12,34" << 0 << 0 << "\x7f"
                                              << "2,34" << 0;
        // The limit applies to the raw text, before normalisation can cut it: 100,005 has seven
        // characters and is refused. In the next row 18,005 has only six, so it is let in and then
        // cut back to 18,00.
        QTest::newRow("rate at the limit refuses") << "np"
                                                   << "100,00" << 6 << 0 << "5"
                                                   << "100,00" << 6;
        QTest::newRow("rate: sixth character cut again") << "nds"
                                                         << "18,00" << 5 << 0 << "5"
                                                         << "18,00" << 5;
        // Backspace removes the comma, and normalising 10000 makes it 10000,00: eight characters,
        // past the limit of six, because the write-back is not limited. The 5 would then make nine
        // and is refused.
        QTest::newRow("rate: backspace lengthens, then refuses") << "np"
                                                                 << "100,00" << 4 << 0 << "\b5"
                                                                 << "10000,00" << 3;
        // One digit for three leaves 105,00, exactly six characters, so typing works again
        // although the old text was over the limit.
        QTest::newRow("rate: over the limit, three selected") << "np"
                                                              << "10000,00" << 2 << 3 << "5"
                                                              << "105,00" << 3;
        // One digit for one keeps eight characters and is refused. The expected caret of 3 is just
        // the end of the selection, which starts at 2 and has length 1.
        QTest::newRow("rate: over the limit, one selected") << "np"
                                                            << "10000,00" << 2 << 1 << "5"
                                                            << "10000,00" << 3;
        // After 47 ones the field holds 47 digits and ,00, which is 50 characters. The 48th would
        // make 51, so it is refused.
        QTest::newRow("money: 51st character refused")
            << "pribil"
            << "0,00" << 0 << -1 << QString(48, u'1') << QString(47, u'1') + ",00" << 47;
    }

    void typing() {
        QFETCH(QString, field);
        QFETCH(QString, start);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);

        auto* edit = form_->findChild<AmountEdit*>(field);
        // QVERIFY returns from the test when no field has this name, before the pointer is used.
        QVERIFY(edit);
        edit->Write(start);
        // The focus comes before the selection, because a line edit can select its whole text when
        // it gets the focus, as it does for Tab. The row's own caret or selection has to be set
        // last.
        edit->setFocus(Qt::MouseFocusReason);
        if (selectionLength < 0) {
            edit->selectAll();
        } else if (selectionLength > 0) {
            edit->setSelection(selectionStart, selectionLength);
        } else {
            edit->setCursorPosition(selectionStart);
        }
        TypeKeys(edit, keys);
        QCOMPARE(edit->text(), expected);
        QCOMPARE(edit->cursorPosition(), expectedCaret);
    }

    void limitRefusalChangesNothing() {
        AmountEdit* np = form_->np;
        np->Write(QStringLiteral("10000,00"));
        np->setSelection(2, 1);
        // Created after Write and the selection, so it counts only what the key press does. A
        // refusal made by changing the text and then restoring it would show up here.
        QSignalSpy changes(np, &QLineEdit::textChanged);
        TypeKeys(np, QStringLiteral("5"));
        QCOMPARE(changes.count(), 0);
        // The selection has to survive as well, so that the user can go on from the same place.
        QCOMPARE(np->selectedText(), QStringLiteral("0"));
    }

    void nestedRunEndsAtOnce() {
        AmountEdit* nds = form_->nds;
        nds->setFocus();
        nds->selectAll();
        QSignalSpy changes(nds, &QLineEdit::textChanged);
        TypeKeys(nds, QStringLiteral("5"));
        // The user's change and the normalising write-back; the nested run writes nothing. The
        // spy, connected last, sees the nested change before the outer one.
        QCOMPARE(changes.count(), 2);
        // The records are therefore in reverse: the written-back 5,00 first, then the raw 5,
        // although the field already shows 5,00 by then.
        QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("5,00"));
        QCOMPARE(changes.at(1).at(0).toString(), QStringLiteral("5"));

        changes.clear();
        // Writing the text that is already there must not emit a change or touch the selection,
        // here the two characters from index 1.
        nds->setSelection(1, 2);
        nds->Write(QStringLiteral("5,00"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(nds->selectedText(), QStringLiteral(",0"));
    }

    void programWritesAreNotLimited() {
        // 1234,50 has seven characters, one more than typing would allow in this field.
        form_->np->Write(QStringLiteral("1234,5"));
        QCOMPARE(form_->np->text(), QStringLiteral("1234,50"));
        const QString long_money = QString(60, u'9');
        form_->pribil->Write(long_money);
        QCOMPARE(form_->pribil->text(), long_money + ",00");
        // A too-long text from the program must not make Qt let the next long paste through.
        QApplication::clipboard()->setText(QStringLiteral("123456789"));
        // The paste would replace all seven characters with nine, which is over the limit and no
        // shorter, so the field keeps its text.
        form_->np->selectAll();
        SendKey(form_->np, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        QCOMPARE(form_->np->text(), QStringLiteral("1234,50"));
    }

    void clipboardShortcutsAsXSendsThem() {
        AmountEdit* pribil = form_->pribil;
        pribil->Write(QStringLiteral("1234,50"));
        pribil->setFocus();
        SendKey(pribil, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
        SendKey(pribil, Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier);
        // Covers both shortcuts at once: the copy holds the full text only if Ctrl+A has selected
        // it.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1234,50"));

        // The cut empties the field, and normalisation turns the empty text into ,00.
        SendKey(pribil, Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier);
        QCOMPARE(pribil->text(), QStringLiteral(",00"));

        QApplication::clipboard()->setText(QStringLiteral("77"));
        pribil->selectAll();
        SendKey(pribil, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        QCOMPARE(pribil->text(), QStringLiteral("77,00"));
        QCOMPARE(pribil->cursorPosition(), 2);
    }

    void pasteIsTakenWholeOrRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rate, fits") << "nds"
                                    << "18"
                                    << "18,00";
        QTest::newRow("rate, too long") << "nds"
                                        << "1234567"
                                        << "0,00";
        // Pasted text does not go through the key filter, so letters get in, as long as the length
        // fits.
        QTest::newRow("money, letters are normalised only") << "vicheti"
                                                            << "abc"
                                                            << "abc,00";
        // The paste is refused as a whole; it is not shortened to the 50 characters that would
        // fit.
        QTest::newRow("money, 51 characters") << "vicheti" << QString(51, u'1') << "0,00";
    }

    void pasteIsTakenWholeOrRefused() {
        QFETCH(QString, field);
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);
        auto* edit = form_->findChild<AmountEdit*>(field);
        QVERIFY(edit);
        QApplication::clipboard()->setText(clipboard);
        edit->setFocus();
        // With everything selected the pasted text is the whole new text, so its own length is
        // what meets the limit.
        edit->selectAll();
        edit->paste();  // the context menu's Paste
        QCOMPARE(edit->text(), expected);
    }

  private:
    vomb::test::ShownForm form_;
};

// Supplies main with a QApplication, which widgets need. The .moc include below is needed because
// a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(FieldEditTest)
#include "field_edit_test.moc"
