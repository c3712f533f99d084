// The main window. TForm1 builds its 70 controls from one layout table at fixed positions (scaled
// to the screen's dpi by the font's text height), wires the eleven input fields to two shared
// handlers and runs the calculation core over the fields. The editing rules live in field_rules.h
// and controls.h; the window only places the controls and connects them.
#pragma once

#include <array>
#include <string>

#include <QString>
#include <QWidget>

#include "calc/taxes.h"
#include "storage/saved_inputs.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QTabWidget;

namespace vomb::ui {
class AmountEdit;
class Bevel;
class FieldEdit;
}  // namespace vomb::ui

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    // `program_path` is the program file after which the saved inputs are named and placed;
    // empty for the running executable. Builds the layout only: the program entry runs FormCreate.
    explicit TForm1(QString program_path = QString(), QWidget* parent = nullptr);

    // Converts the eleven input texts and writes the twelve results, all or none. Throws the
    // calculation's error and changes no field when a text is no amount or a step fails.
    void Calculate();

    // The fields in the calculation's order (InputField, ResultField).
    std::array<vomb::ui::AmountEdit*, vomb::kInputCount> Inputs() const;
    std::array<vomb::ui::FieldEdit*, vomb::kResultCount> Results() const;

    // The font's text height in pixels; every position is scaled by it over 16.
    int TextHeight() const { return textHeight_; }

    // The controls, in the order the window makes them (the layout table in Unit1.cpp). These
    // form-designer names are fixed: tests and tools reach the controls by them, as members and
    // as object names. pribilKeyPress and pribilChange, named after the first input field, serve
    // all eleven input fields.
    QLabel* Label1 = nullptr;
    vomb::ui::AmountEdit* pribil = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label12 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    vomb::ui::FieldEdit* inr = nullptr;
    QLabel* Label22 = nullptr;
    vomb::ui::FieldEdit* inp = nullptr;
    QLabel* Label23 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Label2 = nullptr;
    vomb::ui::AmountEdit* np = nullptr;
    QLabel* Label4 = nullptr;
    vomb::ui::FieldEdit* npr = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    vomb::ui::FieldEdit* mbr = nullptr;
    QLabel* Label6 = nullptr;
    vomb::ui::AmountEdit* mb = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label8 = nullptr;
    vomb::ui::FieldEdit* bmor = nullptr;
    QLabel* Label11 = nullptr;
    vomb::ui::FieldEdit* ndsr = nullptr;
    QLabel* Label19 = nullptr;
    vomb::ui::AmountEdit* nds = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label15 = nullptr;
    vomb::ui::FieldEdit* nb = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    vomb::ui::FieldEdit* snds = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label20 = nullptr;
    vomb::ui::AmountEdit* vicheti = nullptr;
    QLabel* Label21 = nullptr;
    vomb::ui::Bevel* Bevel2 = nullptr;
    QLabel* Label7 = nullptr;
    vomb::ui::AmountEdit* scpf = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* Label25 = nullptr;
    vomb::ui::AmountEdit* ncpf = nullptr;
    QLabel* Label26 = nullptr;
    QLabel* Label27 = nullptr;
    vomb::ui::AmountEdit* esv = nullptr;
    QLabel* Label28 = nullptr;
    QLabel* Label29 = nullptr;
    vomb::ui::AmountEdit* c1p = nullptr;
    QLabel* Label30 = nullptr;
    QLabel* Label31 = nullptr;
    vomb::ui::AmountEdit* c2p = nullptr;
    QLabel* Label32 = nullptr;
    QLabel* Label33 = nullptr;
    vomb::ui::FieldEdit* c1r = nullptr;
    QLabel* Label35 = nullptr;
    vomb::ui::FieldEdit* c2r = nullptr;
    QLabel* Label36 = nullptr;
    vomb::ui::FieldEdit* c3r = nullptr;
    QLabel* Label37 = nullptr;
    vomb::ui::AmountEdit* c3p = nullptr;
    QLabel* Label34 = nullptr;
    vomb::ui::FieldEdit* bmop = nullptr;
    QLabel* Label38 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    vomb::ui::Bevel* Bevel1 = nullptr;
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
    void SetUpKeyboard();
    void ShowPage(int index);

    int textHeight_ = 16;
    bool shown_ = false;
    QString programPath_;
    std::string dataPath_;           // worked out by FormCreate, kept for the save
    vomb::SavedInputs savedInputs_;  // the one record mirroring the data file
};

// The program's one main window.
extern TForm1* Form1;
