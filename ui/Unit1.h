// The main window. TForm1 builds its 70 controls at fixed positions (scaled to the screen's dpi
// by the font's text height), wires the eleven input fields to two shared handlers and runs the
// calculation core over the fields. The editing rules live in field_rules.h and controls.h; the
// window only places the controls and connects them.
#pragma once

#include <array>

#include <QWidget>

#include "calc/taxes.h"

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
    explicit TForm1(QWidget* parent = nullptr);

    // Converts the eleven input texts and writes the twelve results, all or none. Throws the
    // calculation's error and changes no field when a text is no amount or a step fails.
    void Calculate();

    // The fields in the calculation's order (InputField, ResultField).
    std::array<vomb::ui::AmountEdit*, vomb::kInputCount> Inputs() const;
    std::array<vomb::ui::FieldEdit*, vomb::kResultCount> Results() const;

    // The font's text height in pixels; every position is scaled by it over 16.
    int TextHeight() const { return textHeight_; }

    // Controls in the order of the layout's description.
    QLabel* Label1;
    vomb::ui::AmountEdit* pribil;
    QLabel* Label3;
    QLabel* Label12;
    QPushButton* BitBtn1;
    vomb::ui::FieldEdit* inr;
    QLabel* Label22;
    vomb::ui::FieldEdit* inp;
    QLabel* Label23;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QLabel* Label2;
    vomb::ui::AmountEdit* np;
    QLabel* Label4;
    vomb::ui::FieldEdit* npr;
    QLabel* Label9;
    QLabel* Label10;
    vomb::ui::FieldEdit* mbr;
    QLabel* Label6;
    vomb::ui::AmountEdit* mb;
    QLabel* Label5;
    QLabel* Label8;
    vomb::ui::FieldEdit* bmor;
    QLabel* Label11;
    vomb::ui::FieldEdit* ndsr;
    QLabel* Label19;
    vomb::ui::AmountEdit* nds;
    QLabel* Label14;
    QLabel* Label13;
    QLabel* Label15;
    vomb::ui::FieldEdit* nb;
    QLabel* Label16;
    QLabel* Label17;
    vomb::ui::FieldEdit* snds;
    QLabel* Label18;
    QLabel* Label20;
    vomb::ui::AmountEdit* vicheti;
    QLabel* Label21;
    vomb::ui::Bevel* Bevel2;
    QLabel* Label7;
    vomb::ui::AmountEdit* scpf;
    QLabel* Label24;
    QLabel* Label25;
    vomb::ui::AmountEdit* ncpf;
    QLabel* Label26;
    QLabel* Label27;
    vomb::ui::AmountEdit* esv;
    QLabel* Label28;
    QLabel* Label29;
    vomb::ui::AmountEdit* c1p;
    QLabel* Label30;
    QLabel* Label31;
    vomb::ui::AmountEdit* c2p;
    QLabel* Label32;
    QLabel* Label33;
    vomb::ui::FieldEdit* c1r;
    QLabel* Label35;
    vomb::ui::FieldEdit* c2r;
    QLabel* Label36;
    vomb::ui::FieldEdit* c3r;
    QLabel* Label37;
    vomb::ui::AmountEdit* c3p;
    QLabel* Label34;
    vomb::ui::FieldEdit* bmop;
    QLabel* Label38;
    QWidget* TabSheet3;
    QPlainTextEdit* Memo1;
    vomb::ui::Bevel* Bevel1;
    QPlainTextEdit* Memo2;

    // Enter in any input field: runs the calculation.
    void pribilKeyPress(vomb::ui::AmountEdit* sender);
    // Any change of an input field's text: normalises it and puts the caret back.
    void pribilChange(vomb::ui::AmountEdit* sender);
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int Scaled(int length) const;
    void Place(QWidget* control, int left, int top, int width, int height) const;
    QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top);
    vomb::ui::AmountEdit* MakeInput(QWidget* parent, vomb::InputField field, int left, int top);
    vomb::ui::FieldEdit* MakeResult(QWidget* parent, vomb::ResultField field, int left, int top);
    void BuildLayout();
    void SetUpKeyboard();
    void ShowPage(int index);

    int textHeight_ = 16;
    bool shown_ = false;
};

// The program's one main window.
extern TForm1* Form1;
