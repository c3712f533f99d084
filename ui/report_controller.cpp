/*
 * Ties the main window's commands to its last calculation. The actions built in the constructor,
 * reached by key or from a result field's menu, ask the owner's callback for that calculation's
 * inputs. A report is made afresh from them and from the texts in the result fields, for a printer
 * or a PDF; the clipboard gets the figures alone, the account window the account. So the owner has
 * to store the inputs and fill the result fields before it calls ResultsChanged. The account
 * window is made on first use and then kept.
 */
#include "ui/report_controller.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTextDocument>
#include <QWidget>

#include "calc/account.h"
#include "ui/account_window.h"
#include "ui/controls.h"
#include "ui/report.h"
#include "ui/report_error.h"
#include "product.h"

namespace vomb::ui {

InputTexts TextsOf(const InputStrings& inputs) {
    InputTexts texts;
    for (std::size_t i = 0; i < kInputCount; ++i) texts[i] = inputs[i];
    return texts;
}

ReportController::ReportController(QWidget* window, std::array<FieldEdit*, kResultCount> results,
                                   int text_height,
                                   std::function<const LastInputs&()> last_inputs)
    : QObject(window),
      window_(window),
      results_(results),
      textHeight_(text_height),
      lastInputs_(std::move(last_inputs)) {
    auto make = [this](const char* name, const QString& text, const QKeySequence& key,
                       std::function<void()> body) {
        auto* action = new QAction(text, window_);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        // Anywhere in the window, a field holding the focus included.
        action->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(action);
        // This controller is the connection's context: the window owns the action, and the handler
        // must not run once the controller is gone.
        connect(action, &QAction::triggered, this,
                [this, body = std::move(body)] { Guarded(window_, body); });
        return action;
    };
    // The wrapper looks the inputs up when the action fires, not when it is built, so a handler
    // gets the latest calculation. It captures by value, since this lambda is gone once the
    // constructor ends.
    auto on_calculation = [this](void (ReportController::*handler)(const InputStrings&)) {
        return [this, handler] {
            if (const InputStrings* inputs = Calculated()) (this->*handler)(*inputs);
        };
    };
    // Shift+F1 is the desktop's "what's this" key: here, how a figure came about.
    AccountAction = make("AccountAction", QStringLiteral("Как получено…"),
                         QKeySequence(Qt::SHIFT | Qt::Key_F1),
                         [this] { ShowAccount(ChosenResult()); });
    PrintAction = make("PrintAction", QStringLiteral("Печать…"),
                       QKeySequence(Qt::CTRL | Qt::Key_P),
                       on_calculation(&ReportController::PrintClick));
    PdfAction = make("PdfAction", QStringLiteral("Экспорт в PDF…"),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                     on_calculation(&ReportController::ExportPdfClick));
    TableAction = make("TableAction", QStringLiteral("Копировать как таблицу"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                       on_calculation(&ReportController::CopyTableClick));
    // A report of nothing would be a report of zeros that nobody calculated.
    for (QAction* action : {PrintAction, PdfAction, TableAction}) action->setEnabled(false);

    for (FieldEdit* field : results_) {
        // This policy replaces the field's built-in menu by a signal; ResultMenu brings the
        // built-in entries back.
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, field](const QPoint& position) { ShowResultMenu(field, position); });
    }
}

const InputStrings* ReportController::Calculated() const {
    // The pointer returned reaches into the owner's optional. The callback must therefore refer to
    // storage that lasts, and the pointer must not be kept past the next calculation.
    const LastInputs& last = lastInputs_();
    return last ? &*last : nullptr;
}

void ReportController::ResultsChanged() {
    for (QAction* action : {PrintAction, PdfAction, TableAction}) action->setEnabled(true);
    // A closed account is made when asked for.
    if (accountWindow_ != nullptr && accountWindow_->isVisible()) {
        if (const InputStrings* inputs = Calculated()) UpdateAccountView(*inputs);
    }
}

void ReportController::FollowWindow(int text_height) {
    // Kept even with no account window yet: ShowAccount makes the window with this height.
    textHeight_ = text_height;
    // The account takes the window's font and scale, also when they change.
    if (accountWindow_ != nullptr) accountWindow_->FollowOwner(textHeight_);
}

std::unique_ptr<QMenu> ReportController::ResultMenu(FieldEdit* field) {
    // A read-only field's own menu holds Copy and Select All, which a user expects there.
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    menu->addSeparator();
    // The menu does not own these actions, so they outlive it when the unique_ptr deletes it.
    menu->addActions({AccountAction, PrintAction, PdfAction, TableAction});
    return menu;
}

void ReportController::ShowResultMenu(FieldEdit* field, const QPoint& position) {
    const std::unique_ptr<QMenu> menu = ResultMenu(field);
    // exec returns once the menu has closed, and an action chosen in it fires before that, so
    // ChosenResult finds the field that was clicked even if the focus is elsewhere. It is cleared
    // afterwards, or Shift+F1 would keep going to this field.
    menuField_ = field;
    menu->exec(field->mapToGlobal(position));
    menuField_ = nullptr;
}

std::optional<ResultField> ReportController::ChosenResult() const {
    const QWidget* const chosen = menuField_ != nullptr ? menuField_ : QApplication::focusWidget();
    // The index in results_ is taken as the ResultField value, so the order given to the
    // constructor must be the enum's. With the focus in an input field nothing matches, and the
    // account opens at its top.
    for (std::size_t i = 0; i < kResultCount; ++i) {
        if (results_[i] == chosen) return static_cast<ResultField>(i);
    }
    return std::nullopt;
}

void ReportController::ShowAccount(std::optional<ResultField> at) {
    if (accountWindow_ == nullptr) accountWindow_ = new AccountWindow(window_, textHeight_);
    if (const InputStrings* inputs = Calculated()) {
        accountWindow_->SetAccount(WriteAccountText(MakeAccount(TextsOf(*inputs))), at);
    } else {
        accountWindow_->SetNothingCalculated();
    }
    accountWindow_->Open();
}

void ReportController::UpdateAccountView(const InputStrings& inputs) {
    // Needs an account window, which ResultsChanged has checked. The window's own At() is handed
    // back to it; asking ChosenResult here would make the account follow the focus at each
    // calculation.
    accountWindow_->SetAccount(WriteAccountText(MakeAccount(TextsOf(inputs))),
                               accountWindow_->At());
}

ShownFigures ReportController::Figures(const InputStrings& inputs) const {
    ShownFigures figures;
    for (std::size_t i = 0; i < kInputCount; ++i) {
        // The input texts of the calculation, in the fields' two-decimal form; the calculation
        // took them so.
        figures.inputs[i] = QString::fromStdString(inputs[i]);
    }
    // The inputs above come from the stored calculation, not from the input fields, which a user
    // may have edited since; the results are read from the fields, which must still show that same
    // calculation.
    for (std::size_t i = 0; i < kResultCount; ++i) figures.results[i] = results_[i]->text();
    return figures;
}

std::unique_ptr<QTextDocument> ReportController::Report(const InputStrings& inputs) const {
    return MakeReport(Figures(inputs), MakeAccount(TextsOf(inputs)), QDate::currentDate());
}

void ReportController::PrintReportOn(QPagedPaintDevice& device) {
    if (const InputStrings* inputs = Calculated()) PrintReport(*Report(*inputs), device);
}

void ReportController::SaveReportPdf(const QString& path) {
    if (const InputStrings* inputs = Calculated()) SavePdf(*inputs, path);
}

void ReportController::SavePdf(const InputStrings& inputs, const QString& path) {
    const std::unique_ptr<QTextDocument> report = Report(inputs);
    const QString failure = WriteReportPdf(*report, path);
    if (!failure.isEmpty()) {
        ReportError(window_, QStringLiteral("Отчёт не сохранён в файл «%1»: %2")
                                 .arg(QDir::toNativeSeparators(path), failure));
    }
}

void ReportController::PrintClick(const InputStrings& inputs) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral(VOMB_DISPLAY_NAME));
    QPrintDialog dialog(&printer, window_);
    const int answer = dialog.exec();
    // Without a window manager nobody would give the window the keyboard back.
    window_->activateWindow();
    if (answer != QDialog::Accepted) return;
    PrintReport(*Report(inputs), printer);
    // PrintReport returns nothing, so a failure has to be read from the printer's state
    // afterwards.
    if (printer.printerState() == QPrinter::Error) {
        ReportError(window_, QStringLiteral("Отчёт не напечатан: принтер сообщил об ошибке"));
    }
}

void ReportController::ExportPdfClick(const InputStrings& inputs) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(
        window_, QStringLiteral("Экспорт в PDF"),
        QDir(folder).filePath(SuggestedPdfName(QDate::currentDate())),
        QStringLiteral("PDF (*.pdf)"));
    window_->activateWindow();  // as after the print dialog
    // An empty path means that the dialog was cancelled.
    if (!path.isEmpty()) SavePdf(inputs, path);
}

void ReportController::CopyTableClick(const InputStrings& inputs) {
    // The clipboard takes ownership of the data, hence release().
    QApplication::clipboard()->setMimeData(TableMimeData(Figures(inputs)).release());
}

}  // namespace vomb::ui
