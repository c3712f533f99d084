// The account window, the result fields' menu, the table on the clipboard, and the report on
// paper and as a PDF file: what each shows is the calculation whose results the window shows.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "calc/account.h"
#include "calc/fields.h"
#include "tests/window/qt_test_support.h"
#include "ui/Unit1.h"
#include "ui/account_window.h"
#include "ui/controls.h"
#include "ui/report.h"
#include "ui/report_controller.h"
#include "ui/translation.h"

using vomb::ui::AmountEdit;
using vomb::ui::FieldEdit;

namespace {

using vomb::test::BoxAnswerer;
using vomb::test::SendKey;

// The typical run: its inputs and some of its results, as the fields show them.
const std::array<QString, vomb::kInputCount> kTypical = {
    "1000000,00", "24,00",   "2,00",  "20,00", "50000,00", "1800,00",
    "600,00",     "20000,00", "28,00", "4,00",  "3,60"};
const std::array<QString, vomb::kResultCount> kTypicalResults = {
    "240000,00", "20000,00",  "220000,00", "22,00",    "126666,67", "633333,33",
    "76666,67",  "339066,67", "33,91",     "15730,34", "2247,19",   "2022,47"};

// The account text the window must show for these inputs, as one text.
QString AccountOf(const std::array<QString, vomb::kInputCount>& inputs,
                  vomb::AccountText* text = nullptr) {
    std::array<std::string, vomb::kInputCount> utf8;
    vomb::InputTexts texts;
    for (std::size_t i = 0; i < vomb::kInputCount; ++i) {
        utf8[i] = inputs[i].toStdString();
        texts[i] = utf8[i];
    }
    const vomb::AccountText account = vomb::WriteAccountText(vomb::MakeAccount(texts));
    if (text != nullptr) *text = account;
    QStringList lines;
    for (const std::string& line : account.lines) lines << QString::fromStdString(line);
    return lines.join(u'\n');
}

// A poppler tool's output, or a failure when it cannot run (scripts/setup installs it).
QString Run(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return QStringLiteral("<%1 failed: %2>").arg(tool, process.errorString());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Why poppler's tools cannot run here, or nothing when they can. qemu-user (7.2) refuses the
// clone(CLONE_VM|CLONE_VFORK|CLONE_PIDFD) with which Qt starts a process; a cross build's tests
// run under it and are told so by VOMB_EMULATOR. Only a tool that is there and still fails to
// start under an emulator skips: natively, or once the emulator starts it, the case reads on.
std::optional<QString> ToolsCannotStart() {
    const QString emulator = qEnvironmentVariable("VOMB_EMULATOR");
    const QString tool = QStringLiteral("pdftotext");
    if (emulator.isEmpty() || QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
    QProcess probe;
    probe.start(tool, {QStringLiteral("-v")});
    if (probe.waitForStarted(20000)) {
        probe.waitForFinished(20000);
        return std::nullopt;
    }
    if (probe.error() != QProcess::FailedToStart) return std::nullopt;
    return QStringLiteral("under %1, which refuses the clone(CLONE_VM|CLONE_VFORK|CLONE_PIDFD) "
                          "with which Qt starts a process, %2 cannot start (%3): the PDF is read "
                          "back only in the native build")
        .arg(emulator, tool, probe.errorString());
}

QString PdfText(const QString& path, int first = 0, int last = 0) {
    QStringList arguments;
    if (first > 0) arguments << "-f" << QString::number(first) << "-l" << QString::number(last);
    return Run("pdftotext", arguments << path << "-");
}

// Answers the next modal dialog of type Dialog with `answer`, which also closes it, once the
// dialog is shown and `ready` says it is in the state the answer needs.
template <class Dialog>
class DialogAnswerer : public QObject {
  public:
    explicit DialogAnswerer(
        std::function<void(Dialog*)> answer,
        std::function<bool(Dialog*)> ready = [](Dialog*) { return true; })
        : answer_(std::move(answer)), ready_(std::move(ready)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr && dialog->isVisible() && ready_(dialog)) {
                ++count;
                answer_(dialog);
            }
        });
        timer_.start(20);
    }
    int count = 0;

  private:
    std::function<void(Dialog*)> answer_;
    std::function<bool(Dialog*)> ready_;
    QTimer timer_;
};

// The file name field of Qt's own file dialog.
QLineEdit* FileNameEdit(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

}  // namespace

class ReportTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QApplication::setStyle(QStringLiteral("Fusion"));
        // The program's Qt texts are Russian; so are the field menu's own items here.
        QVERIFY(vomb::ui::InstallQtTranslation());
    }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        form_.Open();
    }
    void cleanup() {
        form_.Close();
        dir_.reset();
    }

    // Shift+F1 from a result field opens the account at that result's block; from any other
    // control, at its top. The window is a window of its own, not modal, owned by the form.
    void accountOpensAtTheFocusedResult_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("result");
        QTest::newRow("npr") << "npr" << int(vomb::kNpr);
        QTest::newRow("snds") << "snds" << int(vomb::kSnds);
        QTest::newRow("inp, a tab stop") << "inp" << int(vomb::kInp);
        QTest::newRow("c2r, page 2") << "c2r" << int(vomb::kC2r);
        QTest::newRow("c3r, the last") << "c3r" << int(vomb::kC3r);
        QTest::newRow("pribil: the top") << "pribil" << -1;
        QTest::newRow("a help text: the top") << "Memo2" << -1;
    }
    void accountOpensAtTheFocusedResult() {
        QFETCH(QString, from);
        QFETCH(int, result);
        Calculate(kTypical);
        auto* widget = form_->findChild<QWidget*>(from);
        form_->PageControl1->setCurrentWidget(widget->parentWidget());
        widget->setFocus(Qt::MouseFocusReason);
        SendKey(widget, Qt::Key_F1, QString(), Qt::ShiftModifier);

        vomb::ui::AccountWindow* window = form_->Report().AccountView();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QCOMPARE(window->parentWidget(), form_.get());
        QVERIFY(!window->isModal());
        vomb::AccountText account;
        QCOMPARE(window->Text()->toPlainText(), AccountOf(kTypical, &account));
        const int line =
            result < 0 ? 0 : static_cast<int>(*account.result_lines[std::size_t(result)]);
        QCOMPARE(window->Text()->textCursor().blockNumber(), line);
        // The block at the top, unless the text ends before it could get there.
        const int top = window->Text()->cursorForPosition(QPoint(0, 0)).blockNumber();
        const QScrollBar* bar = window->Text()->verticalScrollBar();
        QVERIFY2(top == line || (top < line && bar->value() == bar->maximum()),
                 qPrintable(QStringLiteral("top %1, block %2").arg(top).arg(line)));
        QVERIFY(window->Text()->viewport()->rect().contains(window->Text()->cursorRect()));
    }

    // The window shows the calculation behind the results, not what was typed since, and takes
    // the next successful calculation; a failed one changes nothing.
    void accountFollowsTheResultsShown() {
        Calculate(kTypical);
        form_->pribil->setFocus();
        form_->pribil->Write(QStringLiteral("5,00"));
        form_->npr->setFocus();
        SendKey(form_->npr, Qt::Key_F1, QString(), Qt::ShiftModifier);
        QPlainTextEdit* text = form_->Report().AccountView()->Text();
        QCOMPARE(text->toPlainText(), AccountOf(kTypical));
        QVERIFY(text->toPlainText() != AccountOf(Inputs()));

        // A new calculation from the main window: the open account follows, at the same
        // result, and the keyboard stays in the main window.
        // A window of the form's counts as active with it: wait for its own activation.
        QTRY_COMPARE(QApplication::activeWindow(), form_->Report().AccountView());
        form_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        form_->pribil->setFocus();
        SendKey(form_->pribil, Qt::Key_Return, "\r");
        QCOMPARE(form_->npr->text(), QStringLiteral("1,20"));
        vomb::AccountText account;
        QCOMPARE(text->toPlainText(), AccountOf(Inputs(), &account));
        QCOMPARE(text->textCursor().blockNumber(), int(*account.result_lines[vomb::kNpr]));
        QCOMPARE(QApplication::focusWidget(), form_->pribil);

        const auto calculated = Inputs();
        BoxAnswerer answerer;
        form_->vicheti->Write(QStringLiteral("abc"));
        SendKey(form_->pribil, Qt::Key_Return, "\r");
        QCOMPARE(answerer.count, 1);
        QCOMPARE(text->toPlainText(), AccountOf(calculated));
    }

    void escapeCloses() {
        Calculate(kTypical);
        SendKey(form_->pribil, Qt::Key_F1, QString(), Qt::ShiftModifier);
        QVERIFY(form_->Report().AccountView()->isVisible());
        // A window of the form's counts as active with it: wait for its own activation.
        QTRY_COMPARE(QApplication::activeWindow(), form_->Report().AccountView());
        SendKey(form_->Report().AccountView()->Text(), Qt::Key_Escape, "\x1b");
        QVERIFY(!form_->Report().AccountView()->isVisible());
        QVERIFY(form_->isVisible());
    }

    // The text is selectable and copyable from the keyboard, and a screen reader gets the
    // window's name and its first line.
    void accountIsReadable() {
        Calculate(kTypical);
        SendKey(form_->pribil, Qt::Key_F1, QString(), Qt::ShiftModifier);
        QPlainTextEdit* text = form_->Report().AccountView()->Text();
        QVERIFY(text->isReadOnly());
        SendKey(text, Qt::Key_A, "\x01", Qt::ControlModifier);
        SendKey(text, Qt::Key_C, "\x03", Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), AccountOf(kTypical));
        QCOMPARE(form_->Report().AccountView()->windowTitle(), QStringLiteral("Как получено"));
        QCOMPARE(text->accessibleName(), QStringLiteral("Как получено"));
        QCOMPARE(text->accessibleDescription(), AccountOf(kTypical).section(u'\n', 0, 0));
        // In the main window's font, which follows the screen's dpi.
        QCOMPARE(text->font().pixelSize(), form_->font().pixelSize());
    }

    // Before any calculation the account says so, and the report keys wait for one.
    void nothingCalculatedYet() {
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        SendKey(form_->pribil, Qt::Key_C, "\x03", Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        for (QAction* action : {form_->Report().PrintAction, form_->Report().PdfAction, form_->Report().TableAction})
            QVERIFY(!action->isEnabled());
        QVERIFY(form_->Report().AccountAction->isEnabled());
        form_->npr->setFocus();
        SendKey(form_->npr, Qt::Key_F1, QString(), Qt::ShiftModifier);
        QVERIFY(form_->Report().AccountView()->isVisible());
        QVERIFY(form_->Report().AccountView()->Text()->toPlainText().startsWith(
            QStringLiteral("Ничего ещё не рассчитано.")));
        Calculate(kTypical);
        for (QAction* action : {form_->Report().PrintAction, form_->Report().PdfAction, form_->Report().TableAction})
            QVERIFY(action->isEnabled());
    }

    // The menu of every result field: the field's own Copy and Select All, then the four
    // actions with their keys.
    void resultMenu() {
        for (FieldEdit* field : form_->Results()) {
            const std::unique_ptr<QMenu> menu = form_->Report().ResultMenu(field);
            QStringList texts;
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) texts << action->text();
            QVERIFY2(texts.size() >= 6, qPrintable(texts.join(", ")));
            QVERIFY2(texts.front().startsWith(QStringLiteral("&Копировать")),
                     qPrintable(texts.join(", ")));
            QVERIFY2(texts.value(1).startsWith(QStringLiteral("Выделить всё")), qPrintable(texts.join(", ")));
            const QList<QAction*> actions = menu->actions().mid(menu->actions().size() - 4);
            const std::pair<QString, QKeySequence> expected[] = {
                {"Как получено…", QKeySequence(Qt::SHIFT | Qt::Key_F1)},
                {"Печать…", QKeySequence(Qt::CTRL | Qt::Key_P)},
                {"Экспорт в PDF…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                {"Копировать как таблицу", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
            };
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(actions[i]->text(), expected[i].first);
                QCOMPARE(actions[i]->shortcut(), expected[i].second);
            }
        }
    }

    // «Как получено…» from a field's menu opens at that field, wherever the focus is.
    void accountFromTheMenu() {
        Calculate(kTypical);
        form_->PageControl1->setCurrentWidget(form_->TabSheet2);
        form_->pribil->setFocus();
        bool answered = false;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || answered) return;
            answered = true;
            for (QAction* action : menu->actions()) {
                if (action->text() == QStringLiteral("Как получено…")) action->trigger();
            }
            menu->close();
        });
        timer.start(20);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                form_->c1r->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(form_->c1r, &event);
        QTRY_VERIFY(answered);
        QVERIFY(form_->Report().AccountView() != nullptr);
        QCOMPARE(form_->Report().AccountView()->At(), std::optional(vomb::kC1r));
    }

    void localeFreeNumber_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("number");
        QTest::newRow("whole") << "1000000,00" << "1000000";
        QTest::newRow("round ten") << "100,00" << "100";
        QTest::newRow("no fraction") << "100" << "100";
        QTest::newRow("kopecks") << "126666,67" << "126666.67";
        QTest::newRow("tenths") << "100,50" << "100.5";
        QTest::newRow("negative") << "-3,60" << "-3.6";
        QTest::newRow("zero") << "0,00" << "0";
        QTest::newRow("more digits") << "0,125" << "0.125";
    }
    void localeFreeNumber() {
        QFETCH(QString, shown);
        QFETCH(QString, number);
        QCOMPARE(vomb::ui::LocaleFreeNumber(shown), number);
    }

    // Ctrl+Shift+C from anywhere: the calculation's inputs and its results as a table, plain
    // and HTML, each figure cell with its number for spreadsheets of any locale. Ctrl+C in a
    // field still copies the field.
    void tableOnTheClipboard_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("an input") << "pribil";
        QTest::newRow("a result") << "npr";
        QTest::newRow("a help text") << "Memo1";
    }
    void tableOnTheClipboard() {
        QFETCH(QString, from);
        Calculate(kTypical);
        form_->pribil->Write(QStringLiteral("7,00"));  // typed since: not in the table
        auto* widget = form_->findChild<QWidget*>(from);
        form_->PageControl1->setCurrentWidget(widget->parentWidget());
        widget->setFocus();
        SendKey(widget, Qt::Key_C, "\x03", Qt::ControlModifier | Qt::ShiftModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasText());
        QVERIFY(data->hasHtml());
        QStringList expected;
        for (std::size_t i = 0; i < vomb::kInputCount; ++i) {
            expected << QString::fromUtf8(vomb::kInputFields[i].caption) + '\t' + kTypical[i] +
                            '\t' + QString::fromUtf8(vomb::kInputFields[i].unit);
        }
        for (std::size_t i = 0; i < vomb::kResultCount; ++i) {
            expected << QString::fromUtf8(vomb::kResultFields[i].caption) + '\t' +
                            kTypicalResults[i] + '\t' +
                            QString::fromUtf8(vomb::kResultFields[i].unit);
        }
        QCOMPARE(data->text(), expected.join('\n') + '\n');
        const QString html = data->html();
        QCOMPARE(html.count(QStringLiteral("<tr>")), 23);
        for (const auto& [number, shown] :
             std::map<QString, QString>{{"1000000", "1000000,00"}, {"3.6", "3,60"},
                                        {"126666.67", "126666,67"}, {"33.91", "33,91"},
                                        {"22", "22,00"}}) {
            const QString cell =
                QStringLiteral("sdval=\"%1\" sdnum=\"1049;0;0,00\" x:num=\"%1\">%2</td>")
                    .arg(number, shown);
            QVERIFY2(html.contains(cell), qPrintable(cell));
        }
        QVERIFY(html.contains(QStringLiteral("<td>Местн. бюджет</td>")));
        QVERIFY(!html.contains(QStringLiteral("7,00")));

        form_->npr->setFocus();
        form_->npr->selectAll();
        SendKey(form_->npr, Qt::Key_C, "\x03", Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("240000,00"));
    }

    // Ctrl+Shift+S: the save dialog in the documents folder with today's name; the PDF has
    // every caption and figure as text, in embedded fonts.
    void pdfThroughTheSaveDialog() {
        Calculate(kTypical);
        const QString path = dir_->filePath(QStringLiteral("отчёт.pdf"));
        const QString name = QStringLiteral("Расчёт налогов ИП %1.pdf")
                                 .arg(QDate::currentDate().toString(Qt::ISODate));
        QString offered;
        // The path goes straight into the dialog's name field: selectFile leaves that field as it
        // is while it has the focus, which the dialog takes at a time of its own.
        DialogAnswerer<QFileDialog> answerer(
            [&](QFileDialog* dialog) {
                offered = dialog->selectedFiles().value(0);
                FileNameEdit(dialog)->setText(path);
                static_cast<QDialog*>(dialog)->accept();  // protected in QFileDialog
            },
            [&](QFileDialog* dialog) {
                const QLineEdit* edit = FileNameEdit(dialog);
                return edit != nullptr && edit->text() == name;
            });
        SendKey(form_->pribil, Qt::Key_S, "\x13", Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(answerer.count, 1);
        QCOMPARE(QFileInfo(offered).fileName(), name);
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (QDir(documents).exists()) QCOMPARE(QFileInfo(offered).absolutePath(), documents);
        QVERIFY(QFile::exists(path));

        if (const std::optional<QString> reason = ToolsCannotStart()) QSKIP(qPrintable(*reason));
        const QString text = PdfText(path);
        QVERIFY2(text.contains(QStringLiteral("Расчёт налогов ИП")), qPrintable(text));
        QVERIFY(text.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        for (std::size_t i = 0; i < vomb::kInputCount; ++i) {
            QVERIFY(text.contains(QString::fromUtf8(vomb::kInputFields[i].caption)));
            QVERIFY2(text.contains(kTypical[i]), qPrintable(kTypical[i]));
        }
        for (std::size_t i = 0; i < vomb::kResultCount; ++i) {
            QVERIFY(text.contains(QString::fromUtf8(vomb::kResultFields[i].caption)));
            QVERIFY2(text.contains(kTypicalResults[i]), qPrintable(kTypicalResults[i]));
        }
        const QStringList fonts = Run("pdffonts", {path}).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(fonts.size() > 2, qPrintable(fonts.join('\n')));
        for (const QString& font : fonts.mid(2)) {
            // name type encoding emb sub uni object ID
            QVERIFY2(font.simplified().split(' ').value(font.simplified().split(' ').size() - 5) ==
                         QStringLiteral("yes"),
                     qPrintable(font));
        }
    }

    void cancelledSaveDoesNothing() {
        Calculate(kTypical);
        BoxAnswerer boxes;
        DialogAnswerer<QFileDialog> answerer([](QFileDialog* dialog) { dialog->reject(); });
        SendKey(form_->pribil, Qt::Key_S, "\x13", Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(answerer.count, 1);
        QCOMPARE(boxes.count, 0);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
    }

    // A folder that takes no file: a message box names the file, and nothing is left behind.
    void failedSaveLeavesNothing() {
        Calculate(kTypical);
        const QString blocker = dir_->filePath(QStringLiteral("a file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString path = blocker + QStringLiteral("/report.pdf");
        BoxAnswerer boxes;
        form_->Report().SaveReportPdf(path);
        QCOMPARE(boxes.count, 1);
        QCOMPARE(boxes.icon, QMessageBox::Critical);
        QVERIFY2(boxes.text.startsWith(QStringLiteral("Отчёт не сохранён в файл «%1»: ").arg(path)),
                 qPrintable(boxes.text));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("a file")});
        QCOMPARE(QFileInfo(blocker).size(), 0);
        QVERIFY(QFile::remove(blocker));
        // The window goes on.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        SendKey(form_->pribil, Qt::Key_F1, QString(), Qt::ShiftModifier);
        QVERIFY(form_->Report().AccountView()->isVisible());
    }

    // The printed report: the summary on page 1, the account from page 2 on.
    void printedReport() {
        Calculate(kTypical);
        const QString path = dir_->filePath(QStringLiteral("printed.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            form_->Report().PrintReportOn(printer);
            QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
            QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
        }
        QVERIFY(QFile::exists(path));
        if (const std::optional<QString> reason = ToolsCannotStart()) QSKIP(qPrintable(*reason));
        const QString first = PdfText(path, 1, 1);
        for (const QString& figure : kTypicalResults) QVERIFY2(first.contains(figure), qPrintable(first));
        for (const QString& figure : kTypical) QVERIFY(first.contains(figure));
        vomb::AccountText account;
        AccountOf(kTypical, &account);
        const QString heading = QString::fromStdString(account.lines.front());
        QVERIFY(!first.contains(heading));
        QVERIFY2(PdfText(path, 2, 2).contains(heading), qPrintable(PdfText(path, 2, 2)));
    }

  private:
    void Calculate(const std::array<QString, vomb::kInputCount>& inputs) {
        const auto fields = form_->Inputs();
        for (std::size_t i = 0; i < vomb::kInputCount; ++i) fields[i]->Write(inputs[i]);
        form_->Calculate();
    }
    std::array<QString, vomb::kInputCount> Inputs() const {
        std::array<QString, vomb::kInputCount> texts;
        const auto fields = form_->Inputs();
        for (std::size_t i = 0; i < vomb::kInputCount; ++i) texts[i] = fields[i]->text();
        return texts;
    }

    vomb::test::ShownForm form_;
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(ReportTest)
#include "report_test.moc"
