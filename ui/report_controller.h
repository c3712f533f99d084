// The account and the report of the calculation that the main window shows: the window's four
// actions (Shift+F1, Ctrl+P, Ctrl+Shift+S, Ctrl+Shift+C), the result fields' menu that holds them,
// the account window, and the print, PDF and table handlers. The main window owns it and tells it
// of each new calculation and each new scale; it knows the window only as a widget.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "calc/taxes.h"

class QAction;
class QMenu;
class QPagedPaintDevice;
class QPoint;
class QString;
class QTextDocument;
class QWidget;

namespace vomb::ui {

class AccountWindow;
class FieldEdit;
struct ShownFigures;

// The eleven input texts of a calculation, in the fields' two-decimal form.
using InputStrings = std::array<std::string, kInputCount>;
// The input texts of the last successful calculation, none before the first.
using LastInputs = std::optional<InputStrings>;

// The calculation's view of `inputs`; valid while they are.
InputTexts TextsOf(const InputStrings& inputs);

class ReportController : public QObject {
    Q_OBJECT
  public:
    // `window` is the main window: it parents the actions (whose keys work anywhere in it), the
    // dialogs and the account window. `results` are its result fields in the calculation's
    // order, `text_height` its font's text height, and `last_inputs` reads the inputs of the
    // calculation that the results show.
    ReportController(QWidget* window, std::array<FieldEdit*, kResultCount> results,
                     int text_height, std::function<const LastInputs&()> last_inputs);

    // The result fields show a new calculation: the report's actions work from now on, and an
    // open account follows the results it explains.
    void ResultsChanged();
    // The window has been scaled to the text height `text_height`: so is the account window.
    void FollowWindow(int text_height);

    // Opens the window "Как получено" at `at`'s block, or at its top; before any calculation it
    // says that nothing is calculated yet.
    void ShowAccount(std::optional<ResultField> at);
    // The account window once opened, else null.
    AccountWindow* AccountView() const { return accountWindow_; }
    // The context menu of a result field: the field's own Copy and Select All, then the actions.
    std::unique_ptr<QMenu> ResultMenu(FieldEdit* field);
    // The report of the calculation shown, on `device` (a printer chosen in the print dialog).
    void PrintReportOn(QPagedPaintDevice& device);
    // The report as a PDF file at `path`; a failure is reported in a message box, and leaves no
    // file behind and the file that was there as it was.
    void SaveReportPdf(const QString& path);

    // The window-wide keys of the account and the report, also in the result fields' menu. The
    // report's three wait for a calculation.
    QAction* AccountAction = nullptr;
    QAction* PrintAction = nullptr;
    QAction* PdfAction = nullptr;
    QAction* TableAction = nullptr;

  private:
    // The inputs of the calculation shown, or null before the first: then there is nothing to
    // report, and a report of zeros that nobody calculated would mislead.
    const InputStrings* Calculated() const;
    // The report actions' handlers, run only on a calculation: the print dialog, then the
    // report; the save dialog in the user's documents folder, then the PDF; the inputs and
    // results onto the clipboard as a table.
    void PrintClick(const InputStrings& inputs);
    void ExportPdfClick(const InputStrings& inputs);
    void CopyTableClick(const InputStrings& inputs);
    void SavePdf(const InputStrings& inputs, const QString& path);
    void ShowResultMenu(FieldEdit* field, const QPoint& position);
    // The result field whose account a user asks for: the one whose menu is open, else the
    // focused one.
    std::optional<ResultField> ChosenResult() const;
    ShownFigures Figures(const InputStrings& inputs) const;
    std::unique_ptr<QTextDocument> Report(const InputStrings& inputs) const;
    void UpdateAccountView(const InputStrings& inputs);

    QWidget* window_;
    std::array<FieldEdit*, kResultCount> results_;
    int textHeight_;
    std::function<const LastInputs&()> lastInputs_;
    AccountWindow* accountWindow_ = nullptr;
    FieldEdit* menuField_ = nullptr;
};

}  // namespace vomb::ui
