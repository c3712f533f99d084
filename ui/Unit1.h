// The main window. TForm1 builds its 70 controls from one layout table at fixed positions (scaled
// to the screen's dpi by the font's text height, and scaled again whenever that dpi changes),
// wires the eleven input fields to two shared handlers and runs the calculation core over the
// fields. The editing rules live in field_rules.h and controls.h; the window only places the
// controls and connects them. The account and the report of what the results show (their keys,
// the result fields' menu, the account window, print, PDF and table) are report_controller.h's,
// which the window owns and tells of each calculation; the report's pages are report.h's, the
// screen reader's view accessibility.h's.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "calc/taxes.h"
#include "storage/saved_inputs.h"

class QPlainTextEdit;
class QPushButton;
class QScreen;
class QShowEvent;
class QTabWidget;

namespace vomb::ui {
class AmountEdit;
class FieldEdit;
class ReportController;
class TabRowStyle;
}  // namespace vomb::ui

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    // `program_path` is the program file after which the saved inputs are named and placed;
    // empty for the running executable. Builds the layout only: the program entry runs FormCreate.
    explicit TForm1(QString program_path = QString(), QWidget* parent = nullptr);

    // Converts the eleven input texts and writes the twelve results, all or none, and keeps the
    // texts for the account and the report of what the results show. Throws the calculation's
    // error and changes nothing when a text is no amount or a step fails.
    void Calculate();

    // The account and the report of the calculation shown, with their actions and the result
    // fields' menu.
    vomb::ui::ReportController& Report() const { return *report_; }

    // The fields in the calculation's order (InputField, ResultField).
    std::array<vomb::ui::AmountEdit*, vomb::kInputCount> Inputs() const;
    std::array<vomb::ui::FieldEdit*, vomb::kResultCount> Results() const;

    // The font's text height in pixels; every position is scaled by it over 16.
    int TextHeight() const { return textHeight_; }

    // The controls that code reaches, in the order the window makes them (the layout table in
    // Unit1.cpp). These form-designer names are fixed: tests and tools reach the controls by
    // them, as members and as object names; the labels and separators have object names only.
    // pribilKeyPress and pribilChange, named after the first input field, serve all eleven input
    // fields.
    vomb::ui::AmountEdit* pribil = nullptr;
    QPushButton* BitBtn1 = nullptr;
    vomb::ui::FieldEdit* inr = nullptr;
    vomb::ui::FieldEdit* inp = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    vomb::ui::AmountEdit* np = nullptr;
    vomb::ui::FieldEdit* npr = nullptr;
    vomb::ui::FieldEdit* mbr = nullptr;
    vomb::ui::AmountEdit* mb = nullptr;
    vomb::ui::FieldEdit* bmor = nullptr;
    vomb::ui::FieldEdit* ndsr = nullptr;
    vomb::ui::AmountEdit* nds = nullptr;
    vomb::ui::FieldEdit* nb = nullptr;
    vomb::ui::FieldEdit* snds = nullptr;
    vomb::ui::AmountEdit* vicheti = nullptr;
    vomb::ui::AmountEdit* scpf = nullptr;
    vomb::ui::AmountEdit* ncpf = nullptr;
    vomb::ui::AmountEdit* esv = nullptr;
    vomb::ui::AmountEdit* c1p = nullptr;
    vomb::ui::AmountEdit* c2p = nullptr;
    vomb::ui::FieldEdit* c1r = nullptr;
    vomb::ui::FieldEdit* c2r = nullptr;
    vomb::ui::FieldEdit* c3r = nullptr;
    vomb::ui::AmountEdit* c3p = nullptr;
    vomb::ui::FieldEdit* bmop = nullptr;
    QWidget* TabSheet3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;

    // Enter in any input field: runs the calculation.
    void pribilKeyPress(vomb::ui::AmountEdit* sender);
    // Any change of an input field's text: normalises it and puts the caret back.
    void pribilChange(vomb::ui::AmountEdit* sender);
    // Before the window is shown: loads the saved inputs into the fields and, when there were
    // any, calculates once. Throws the calculation's error, after the fields were filled.
    void FormCreate();
    // At the end of the run, while the fields exist: saves the eleven inputs when every text is
    // an amount. Throws the conversion error of the first text that is not, and saves nothing.
    void FormDestroy();
    // The session manager asks for the state before a logout: saves as FormDestroy does, so
    // that a session that ends the program without a further word loses nothing. Never shows
    // or throws anything (a dialog would hold up the logout): when a text is no amount, nothing
    // is saved now, and FormDestroy reports it at the real end.
    void SaveForSession() noexcept;
    void BitBtn1Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // The eleven input texts as amounts; throws the conversion error of the first that is none.
    vomb::InputAmounts ReadInputs() const;
    int Scaled(int length) const;
    void Place(QWidget* control, int left, int top, int width, int height) const;
    vomb::ui::AmountEdit* MakeInput(QWidget* parent, vomb::InputField field);
    void BuildLayout();
    // Scales the font, the fixed size and every control's place to the window's dpi: once at the
    // start and again at each change of that dpi. Keeps every control with its text, selection,
    // focus and page.
    void LayOut();
    // The screen whose dpi changes the window follows: the one it is on.
    void FollowScreen(QScreen* screen);
    void FollowDpi();
    void SetUpKeyboard();
    void ShowPage(int index);

    int textHeight_ = 16;
    int layoutDpi_ = 0;
    std::vector<QWidget*> controls_;  // one for each row of the layout table, in its order
    vomb::ui::TabRowStyle* tabRowStyle_ = nullptr;
    QMetaObject::Connection screenDpi_;
    bool shown_ = false;
    QString programPath_;
    std::string dataPath_;           // worked out by FormCreate, kept for the save
    vomb::SavedInputs savedInputs_;  // the one record mirroring the data file
    // The input texts of the last successful calculation: what the results shown come from,
    // whatever has been typed since.
    std::optional<std::array<std::string, vomb::kInputCount>> lastInputs_;
    vomb::ui::ReportController* report_ = nullptr;
};

// The program's one main window.
extern TForm1* Form1;
