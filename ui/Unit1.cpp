#include "ui/Unit1.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

#include "calc/amount.h"
#include "calc/fields.h"
#include "storage/data_path.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/field_rules.h"
#include "ui/qt_screen_change_keeps_fonts.h"
#include "ui/report_controller.h"
#include "ui/report_error.h"
#include "ui/storage_path.h"
#include "product.h"

// The window's icon, 32x32 and 16x16 in 16 colours, and 48x48 and 64x64 for scaled screens:
// XPM images are C arrays.
#include "ui/icon16.xpm"
#include "ui/icon32.xpm"
#include "ui/icon48.xpm"
#include "ui/icon64.xpm"

TForm1* Form1 = nullptr;

using vomb::ui::AmountEdit;
using vomb::ui::FieldEdit;
using vomb::ui::ScaleLength;

namespace {

// The layout is drawn for 120 dpi and a font whose text height there is 16 pixels. DejaVu Sans
// Condensed at 14 pixels has exactly that height (ascent 13, descent 3) and shows Cyrillic; plain
// DejaVu Sans is about a tenth wider and would wrap the help text past the bottom of its box.
constexpr int kDesignDpi = 120;
constexpr int kDesignTextHeight = 16;
constexpr int kDesignFontPixels = 14;
const char* const kFontFamily = "DejaVu Sans Condensed";

constexpr int kMargin = 4;  // blank border between the window frame and the client area
constexpr int kClientWidth = 433;
constexpr int kClientHeight = 328;
constexpr int kTabPadding = 14;  // vertical padding of the tab row's tabs
constexpr int kRateLimit = 6;
constexpr int kMoneyLimit = 50;

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString AccessibleName(const vomb::FieldInfo& info) {
    return Utf8(info.caption) + QStringLiteral(", ") + Utf8(info.unit);
}

QLabel* MakeLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

FieldEdit* MakeResult(QWidget* parent, vomb::ResultField field) {
    auto* edit = new FieldEdit(parent);
    edit->setAccessibleName(AccessibleName(vomb::kResultFields[field]));
    edit->setText(QStringLiteral("0,00"));
    edit->setReadOnly(true);
    // Reached by a click; SetUpKeyboard makes the two totals tab stops again.
    edit->setFocusPolicy(Qt::ClickFocus);
    vomb::ui::UseButtonFace(edit);
    return edit;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const QString& text) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setTabChangesFocus(true);  // otherwise Tab would type a tab character
    // A narrow margin like a borderless text area's; Qt's default 4 pixels would wrap the
    // longest help line.
    memo->document()->setDocumentMargin(2);
    vomb::ui::UseButtonFace(memo);
    memo->setPlainText(text);
    return memo;
}

}  // namespace

namespace vomb::ui {
namespace {

// The member of TForm1 that holds a control.
template <class Control>
using MemberFor = Control* TForm1::*;
// A control that no code reaches once it is made: a label or a separator, found by its object
// name if at all.
template <class Control>
struct Unheld {};
constexpr Unheld<QLabel> kLabel;
constexpr Unheld<Bevel> kBevel;

// The member a layout row fills, or the kind of control it makes without one: its type says what
// kind of control the row makes.
using Member = std::variant<Unheld<QLabel>, MemberFor<AmountEdit>, MemberFor<FieldEdit>,
                            MemberFor<QPushButton>, MemberFor<QTabWidget>, MemberFor<QWidget>,
                            Unheld<Bevel>, MemberFor<QPlainTextEdit>>;

// What a control is made in: the window, the tab widget (as one of its pages), or a page.
enum class Parent { kWindow, kTabs, kPage1, kPage2, kPage3 };
using enum Parent;

// Where a control's text comes from: a field of the field table (a label shows its caption, an
// edit is that field), or a text of the control's own.
struct Source {
    enum Kind { kNone, kInputField, kResultField, kText } kind = kNone;
    std::size_t field = 0;
    std::string_view text;
};
constexpr Source Field(InputField field) {
    return {Source::kInputField, field, {}};
}
constexpr Source Field(ResultField field) {
    return {Source::kResultField, field, {}};
}
constexpr Source Text(std::string_view text) {
    return {Source::kText, 0, text};
}
constexpr Source kNoText{};

// In design pixels, like every position; a page's size is its tab widget's to give.
struct Size {
    int width = 0;
    int height = 0;
};
constexpr int kFit = 0;  // a label's width: as wide as its text
constexpr Size kLabelSize{kFit, kDesignTextHeight};
constexpr Size kEditSize{89, 24};

struct LayoutRow {
    Member member;
    std::string_view name;  // the object name: the member's own, or the form designer's
    Parent parent;
    Source text;
    int left;
    int top;
    Size size;
};

constexpr std::string_view kAboutText =
    VOMB_PRODUCT_NAME " " VOMB_SHORT_VERSION "\n"
    "Расчёт налогов индивидуального предпринимателя\n"
    "Авторы: команда разработчиков " VOMB_PRODUCT_NAME "\n"
    "Сайт: " VOMB_HOMEPAGE;

constexpr std::string_view kHelpText =
    "Укажите прибыль.\n"
    "Заполните процентные ставки НП и НДС. Укажите при \n"
    "необходимости вычеты.\n"
    "Заполните при необходимости отчисления в пенсионный \n"
    "фонд и процентную разбивку единого социального налога.\n"
    "Нажмите кнопку \"Расчёт\".";

// The help texts' names for a screen reader, which finds no caption for them.
constexpr std::pair<MemberFor<QPlainTextEdit>, std::string_view> kHelpTextNames[] = {
    {&TForm1::Memo1, "О программе"},
    {&TForm1::Memo2, "Как пользоваться"},
};

// The window's layout: one row per control, in the order the window makes them, which is the
// order TForm1 declares the members of those it holds. A page comes before the controls on it.
// clang-format off
constexpr LayoutRow kLayout[] = {
    // member or kind       object name     made in  text                 left top  size
    {kLabel,                "Label1",       kWindow, Field(kPribil),      9,   0,   kLabelSize},
    {&TForm1::pribil,       "pribil",       kWindow, Field(kPribil),      81,  0,   kEditSize},
    {kLabel,                "Label3",       kWindow, Text(kRoubles),      177, 0,   kLabelSize},
    {kLabel,                "Label12",      kWindow, Field(kInr),         9,   304, kLabelSize},
    {&TForm1::BitBtn1,      "BitBtn1",      kWindow, Text("&Расчёт"),     305, 0,   {89, 25}},
    {&TForm1::inr,          "inr",          kWindow, Field(kInr),         305, 304, kEditSize},
    {kLabel,                "Label22",      kWindow, Text(kRoubles),      401, 304, kLabelSize},
    {&TForm1::inp,          "inp",          kWindow, Field(kInp),         169, 304, kEditSize},
    {kLabel,                "Label23",      kWindow, Text(kPercent),      265, 304, kLabelSize},
    {&TForm1::PageControl1, "PageControl1", kWindow, kNoText,             0,   32,  {433, 265}},
    {&TForm1::TabSheet1,    "TabSheet1",    kTabs,   Text("&НП и НДС"),   0,   0,   {}},
    {&TForm1::TabSheet2,    "TabSheet2",    kTabs,   Text("Пенс. &фонд"), 0,   0,   {}},
    {kLabel,                "Label2",       kPage1,  Field(kNp),          9,   8,   kLabelSize},
    {&TForm1::np,           "np",           kPage1,  Field(kNp),          81,  8,   kEditSize},
    {kLabel,                "Label4",       kPage1,  Text(kPercent),      177, 8,   kLabelSize},
    {&TForm1::npr,          "npr",          kPage1,  Field(kNpr),         305, 8,   kEditSize},
    {kLabel,                "Label9",       kPage1,  Text(kRoubles),      401, 8,   kLabelSize},
    {kLabel,                "Label10",      kPage1,  Text(kRoubles),      401, 40,  kLabelSize},
    {&TForm1::mbr,          "mbr",          kPage1,  Field(kMbr),         305, 40,  kEditSize},
    {kLabel,                "Label6",       kPage1,  Text(kPercent),      265, 40,  kLabelSize},
    {&TForm1::mb,           "mb",           kPage1,  Field(kMb),          169, 40,  kEditSize},
    {kLabel,                "Label5",       kPage1,  Field(kMb),          9,   40,  kLabelSize},
    {kLabel,                "Label8",       kPage1,  Field(kBmop),        9,   72,  kLabelSize},
    {&TForm1::bmor,         "bmor",         kPage1,  Field(kBmor),        305, 72,  kEditSize},
    {kLabel,                "Label11",      kPage1,  Text(kRoubles),      401, 72,  kLabelSize},
    {&TForm1::ndsr,         "ndsr",         kPage1,  Field(kNdsr),        305, 112, kEditSize},
    {kLabel,                "Label19",      kPage1,  Text(kRoubles),      401, 112, kLabelSize},
    {&TForm1::nds,          "nds",          kPage1,  Field(kNds),         81,  112, kEditSize},
    {kLabel,                "Label14",      kPage1,  Text(kPercent),      177, 112, kLabelSize},
    {kLabel,                "Label13",      kPage1,  Field(kNds),         9,   112, kLabelSize},
    {kLabel,                "Label15",      kPage1,  Field(kNb),          9,   144, kLabelSize},
    {&TForm1::nb,           "nb",           kPage1,  Field(kNb),          169, 144, kEditSize},
    {kLabel,                "Label16",      kPage1,  Text(kRoubles),      265, 144, kLabelSize},
    {kLabel,                "Label17",      kPage1,  Text(kRoubles),      265, 176, kLabelSize},
    {&TForm1::snds,         "snds",         kPage1,  Field(kSnds),        169, 176, kEditSize},
    {kLabel,                "Label18",      kPage1,  Field(kSnds),        9,   176, kLabelSize},
    {kLabel,                "Label20",      kPage1,  Field(kVicheti),     9,   208, kLabelSize},
    {&TForm1::vicheti,      "vicheti",      kPage1,  Field(kVicheti),     169, 208, kEditSize},
    {kLabel,                "Label21",      kPage1,  Text(kRoubles),      265, 208, kLabelSize},
    {kBevel,                "Bevel2",       kPage1,  kNoText,             1,   104, {409, 9}},
    {kLabel,                "Label7",       kPage2,  Field(kScpf),        8,   8,   kLabelSize},
    {&TForm1::scpf,         "scpf",         kPage2,  Field(kScpf),        169, 8,   kEditSize},
    {kLabel,                "Label24",      kPage2,  Text(kRoubles),      265, 8,   kLabelSize},
    {kLabel,                "Label25",      kPage2,  Field(kNcpf),        8,   40,  kLabelSize},
    {&TForm1::ncpf,         "ncpf",         kPage2,  Field(kNcpf),        169, 40,  kEditSize},
    {kLabel,                "Label26",      kPage2,  Text(kRoubles),      265, 40,  kLabelSize},
    {kLabel,                "Label27",      kPage2,  Text(kRoubles),      265, 72,  kLabelSize},
    {&TForm1::esv,          "esv",          kPage2,  Field(kEsv),         169, 72,  kEditSize},
    {kLabel,                "Label28",      kPage2,  Field(kEsv),         8,   72,  kLabelSize},
    {kLabel,                "Label29",      kPage2,  Field(kC1p),         9,   104, kLabelSize},
    {&TForm1::c1p,          "c1p",          kPage2,  Field(kC1p),         169, 104, kEditSize},
    {kLabel,                "Label30",      kPage2,  Text(kPercent),      265, 104, kLabelSize},
    {kLabel,                "Label31",      kPage2,  Field(kC2p),         9,   136, kLabelSize},
    {&TForm1::c2p,          "c2p",          kPage2,  Field(kC2p),         169, 136, kEditSize},
    {kLabel,                "Label32",      kPage2,  Text(kPercent),      265, 136, kLabelSize},
    {kLabel,                "Label33",      kPage2,  Field(kC3p),         9,   168, kLabelSize},
    {&TForm1::c1r,          "c1r",          kPage2,  Field(kC1r),         305, 104, kEditSize},
    {kLabel,                "Label35",      kPage2,  Text(kRoubles),      401, 104, kLabelSize},
    {&TForm1::c2r,          "c2r",          kPage2,  Field(kC2r),         305, 136, kEditSize},
    {kLabel,                "Label36",      kPage2,  Text(kRoubles),      401, 136, kLabelSize},
    {&TForm1::c3r,          "c3r",          kPage2,  Field(kC3r),         305, 168, kEditSize},
    {kLabel,                "Label37",      kPage2,  Text(kRoubles),      398, 168, kLabelSize},
    {&TForm1::c3p,          "c3p",          kPage2,  Field(kC3p),         169, 168, kEditSize},
    {kLabel,                "Label34",      kPage2,  Text(kPercent),      265, 168, kLabelSize},
    {&TForm1::bmop,         "bmop",         kPage1,  Field(kBmop),        169, 72,  kEditSize},
    {kLabel,                "Label38",      kPage1,  Text(kPercent),      265, 72,  kLabelSize},
    {&TForm1::TabSheet3,    "TabSheet3",    kTabs,   Text("&Помощь"),     0,   0,   {}},
    {&TForm1::Memo1,        "Memo1",        kPage3,  Text(kAboutText),        8,   8,   {409, 81}},
    {kBevel,                "Bevel1",       kPage3,  kNoText,             1,   104, {409, 9}},
    {&TForm1::Memo2,        "Memo2",        kPage3,  Text(kHelpText),         8,   112, {409, 113}},
};
// clang-format on

// Each field of the field table has exactly one edit, of its kind and under its name.
template <class Edit, std::size_t kCount>
constexpr bool EachFieldOnce(Source::Kind kind, const std::array<FieldInfo, kCount>& fields) {
    std::array<int, kCount> edits{};
    for (const LayoutRow& row : kLayout) {
        if (!std::holds_alternative<MemberFor<Edit>>(row.member)) continue;
        if (row.text.kind != kind || row.text.field >= kCount ||
            fields[row.text.field].name != row.name) {
            return false;
        }
        ++edits[row.text.field];
    }
    return std::all_of(edits.begin(), edits.end(), [](int count) { return count == 1; });
}
static_assert(EachFieldOnce<AmountEdit>(Source::kInputField, kInputFields));
static_assert(EachFieldOnce<FieldEdit>(Source::kResultField, kResultFields));

// The window's edits of one kind, in the order of their fields.
template <class Edit, std::size_t kCount>
std::array<Edit*, kCount> EditsInFieldOrder(const TForm1& form) {
    std::array<Edit*, kCount> edits{};
    for (const LayoutRow& row : kLayout) {
        if (const auto* member = std::get_if<MemberFor<Edit>>(&row.member)) {
            edits[row.text.field] = form.**member;
        }
    }
    return edits;
}

QString TextOf(const Source& text) {
    switch (text.kind) {
        case Source::kInputField:
            return Utf8(kInputFields[text.field].caption);
        case Source::kResultField:
            return Utf8(kResultFields[text.field].caption);
        case Source::kText:
            return Utf8(text.text);
        case Source::kNone:
            break;
    }
    return QString();
}

// The control that a row's control is made in; made by an earlier row.
QWidget* ParentWidget(TForm1& form, Parent parent) {
    switch (parent) {
        case kWindow:
            return &form;
        case kTabs:
            return form.PageControl1;
        case kPage1:
            return form.TabSheet1;
        case kPage2:
            return form.TabSheet2;
        case kPage3:
            return form.TabSheet3;
    }
    return &form;
}

// One callable made of several lambdas, for std::visit.
template <class... Lambdas>
struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};
template <class... Lambdas>
Overloaded(Lambdas...) -> Overloaded<Lambdas...>;  // clang 14 deduces no aggregate by itself

}  // namespace
}  // namespace vomb::ui

using vomb::ui::Bevel;
using vomb::ui::kLayout;
using vomb::ui::LayoutRow;
using vomb::ui::MemberFor;
using vomb::ui::Unheld;

TForm1::TForm1(QString program_path, QWidget* parent)
    : QWidget(parent,
              // No maximise button, also in the Motif hints that some window managers read.
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                  Qt::WindowCloseButtonHint),
      programPath_(program_path.isEmpty() ? QCoreApplication::applicationFilePath()
                                          : std::move(program_path)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(VOMB_DISPLAY_NAME));
    // Decoded from the arrays compiled in: read from a file, the images would make Qt load
    // and probe every image format plugin first, which cost the start-up about 3 ms
    // of processor time and 0.5 MiB.
    QIcon icon;
    icon.addPixmap(QPixmap(icon64));
    icon.addPixmap(QPixmap(icon48));
    icon.addPixmap(QPixmap(icon32));
    icon.addPixmap(QPixmap(icon16));
    setWindowIcon(icon);

    BuildLayout();
    LayOut();
    SetUpKeyboard();
    report_ = new vomb::ui::ReportController(
        this, Results(), textHeight_,
        [this]() -> const vomb::ui::LastInputs& { return lastInputs_; });
    vomb::ui::SetUpScreenReader(this, PageControl1);
}

int TForm1::Scaled(int length) const {
    return ScaleLength(length, textHeight_, kDesignTextHeight);
}

void TForm1::Place(QWidget* control, int left, int top, int width, int height) const {
    // Positions on the window count from its client area, inside the blank border.
    const int offset = control->parentWidget() == this ? Scaled(kMargin) : 0;
    control->setGeometry(Scaled(left) + offset, Scaled(top) + offset, Scaled(width),
                         Scaled(height));
}

AmountEdit* TForm1::MakeInput(QWidget* parent, vomb::InputField field) {
    const vomb::FieldInfo& info = vomb::kInputFields[field];
    const int limit = info.unit == vomb::kPercent ? kRateLimit : kMoneyLimit;
    auto* edit = new AmountEdit(limit, parent);
    edit->setAccessibleName(AccessibleName(info));
    connect(edit, &AmountEdit::textChanged, this, [this, edit] { pribilChange(edit); });
    // What the user types now outweighs a data file that the start could not read.
    connect(edit, &AmountEdit::textEdited, this, [this] { savedInputs_.keep_unread_file = false; });
    connect(edit, &AmountEdit::enterPressed, this, &TForm1::pribilKeyPress);
    return edit;
}

void TForm1::BuildLayout() {
    controls_.reserve(std::size(kLayout));
    for (const LayoutRow& row : kLayout) {
        QWidget* const parent = vomb::ui::ParentWidget(*this, row.parent);
        const QString text = vomb::ui::TextOf(row.text);
        QWidget* const control = std::visit(
            vomb::ui::Overloaded{
                [&](Unheld<QLabel> /*kind*/) -> QWidget* { return MakeLabel(parent, text); },
                [&](MemberFor<AmountEdit> member) -> QWidget* {
                    return this->*member =
                               MakeInput(parent, static_cast<vomb::InputField>(row.text.field));
                },
                [&](MemberFor<FieldEdit> member) -> QWidget* {
                    return this->*member =
                               MakeResult(parent, static_cast<vomb::ResultField>(row.text.field));
                },
                [&](MemberFor<QPushButton> member) -> QWidget* {
                    auto* button = new QPushButton(text, parent);
                    // Outside a dialog a push button ignores Enter unless it is an auto-default
                    // button.
                    button->setAutoDefault(true);
                    connect(button, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
                    return this->*member = button;
                },
                [&](MemberFor<QTabWidget> member) -> QWidget* {
                    auto* tabs = new QTabWidget(parent);
                    tabRowStyle_ = new vomb::ui::TabRowStyle;
                    tabRowStyle_->setParent(tabs->tabBar());
                    tabs->tabBar()->setStyle(tabRowStyle_);
                    return this->*member = tabs;
                },
                [&](MemberFor<QWidget> member) -> QWidget* {
                    auto* page = new QWidget;
                    PageControl1->addTab(page, text);
                    return this->*member = page;
                },
                [&](Unheld<Bevel> /*kind*/) -> QWidget* { return new Bevel(parent); },
                [&](MemberFor<QPlainTextEdit> member) -> QWidget* {
                    return this->*member = MakeMemo(parent, text);
                },
            },
            row.member);
        control->setObjectName(Utf8(row.name));
        controls_.push_back(control);
    }
    for (const auto& [member, name] : vomb::ui::kHelpTextNames) {
        (this->*member)->setAccessibleName(Utf8(name));
    }
    PageControl1->setCurrentIndex(0);
}

void TForm1::LayOut() {
    // First the font follows the screen's dpi, then every length follows the font's height.
    layoutDpi_ = logicalDpiY();
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPixelSize(ScaleLength(kDesignFontPixels, layoutDpi_, kDesignDpi));
    font.setStyleStrategy(QFont::PreferDefault);
    textHeight_ = QFontMetrics(font).height();
    // Before the font, whose change makes the tab bar measure its tabs again.
    tabRowStyle_->SetPadding(Scaled(kTabPadding));
    setFont(font);

    setFixedSize(Scaled(kClientWidth) + 2 * Scaled(kMargin),
                 Scaled(kClientHeight) + 2 * Scaled(kMargin));
    for (std::size_t i = 0; i < std::size(kLayout); ++i) {
        const LayoutRow& row = kLayout[i];
        if (row.parent == vomb::ui::kTabs) continue;  // the tab widget places its pages
        QWidget* const control = controls_[i];
        Place(control, row.left, row.top, row.size.width, row.size.height);
        if (row.size.width == vomb::ui::kFit) {
            // Labels are as wide as their text; in this font every one ends well before the next
            // control of its row.
            control->resize(control->sizeHint().width(), control->height());
        }
    }
    // Null during the first layout, which comes before the report's controller.
    if (report_ != nullptr) report_->FollowWindow(textHeight_);
}

void TForm1::FollowScreen(QScreen* screen) {
    disconnect(screenDpi_);
    // A desktop's new Xft.dpi, or a Windows monitor given another scale, while the window is on it.
    if (screen != nullptr) {
        screenDpi_ =
            connect(screen, &QScreen::logicalDotsPerInchChanged, this, &TForm1::FollowDpi);
    }
    FollowDpi();
}

void TForm1::FollowDpi() {
    if (logicalDpiY() == layoutDpi_) return;
    vomb::ui::InheritFontsAgain(*this);
    LayOut();
}

void TForm1::SetUpKeyboard() {
    // Of the results only the two totals are tab stops; the others are reached by a click.
    inr->setFocusPolicy(Qt::StrongFocus);
    inp->setFocusPolicy(Qt::StrongFocus);
    // One chain gives the whole cycle; Qt skips hidden pages and click-only fields, and keeps
    // Tab from a clicked result field going on from that field's place. The tab row is named by
    // its tab bar: given the tab widget, Qt would chain the next control after the last focusable
    // control inside the tab widget instead of after the tab row.
    QWidget* const order[] = {pribil, BitBtn1, inr,  inp,  PageControl1->tabBar(),
                              np,     npr,     mbr,  mb,   bmor,
                              ndsr,   nds,     nb,   snds, vicheti,
                              bmop,   scpf,    ncpf, esv,  c1p,
                              c2p,    c1r,     c2r,  c3r,  c3p,
                              Memo1,  Memo2};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    // The tab widget itself stays in the chain after the last page's stop, and through its focus
    // proxy it would lead Tab back into the tab row instead of on to pribil. Without the proxy it
    // is a plain container; the tab row keeps its own place and focus policy.
    PageControl1->setFocusProxy(nullptr);
    PageControl1->setFocusPolicy(Qt::NoFocus);

    // Qt's tab widget takes Ctrl+Tab only while the focus is inside it; the window wants it
    // everywhere. The Shift form also matches Ctrl+Backtab.
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this,
            [this] { ShowPage(PageControl1->currentIndex() + 1); });
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
    connect(previous, &QShortcut::activated, this,
            [this] { ShowPage(PageControl1->currentIndex() - 1); });

    // The mnemonics by their physical keys while a Latin layout is active (see eventFilter).
    qApp->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Reached only when no shortcut took the key: with a Russian layout active, Alt+Р and its
    // kin are Qt's own mnemonics. With a Latin layout the same keys arrive as Alt+H, Y, A, G.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::AltModifier) {
            switch (key->key()) {
                case Qt::Key_H:
                    BitBtn1->animateClick();
                    return true;
                case Qt::Key_Y:
                    ShowPage(0);
                    return true;
                case Qt::Key_A:
                    ShowPage(1);
                    return true;
                case Qt::Key_G:
                    ShowPage(2);
                    return true;
                default:
                    break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::ShowPage(int index) {
    const int count = PageControl1->count();
    PageControl1->setCurrentIndex((index % count + count) % count);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        // The window exists on a screen from here on. It may open on another screen than the
        // one its first layout was measured on, and be moved to a screen of another dpi later.
        QWindow* const window = windowHandle();
        connect(window, &QWindow::screenChanged, this, &TForm1::FollowScreen);
        FollowScreen(window->screen());
        // On its first activation the window puts the focus in pribil with the text selected,
        // so that typing replaces it; an activation keeps a selection that is already there.
        shown_ = true;
        pribil->setFocus(Qt::ActiveWindowFocusReason);
        pribil->selectAll();
    }
}

std::array<AmountEdit*, vomb::kInputCount> TForm1::Inputs() const {
    return vomb::ui::EditsInFieldOrder<AmountEdit, vomb::kInputCount>(*this);
}

std::array<FieldEdit*, vomb::kResultCount> TForm1::Results() const {
    return vomb::ui::EditsInFieldOrder<FieldEdit, vomb::kResultCount>(*this);
}

void TForm1::Calculate() {
    const auto inputs = Inputs();
    vomb::ui::InputStrings utf8;
    for (std::size_t i = 0; i < vomb::kInputCount; ++i) utf8[i] = inputs[i]->text().toStdString();
    // Everything is computed before the first field is written, so a failure changes nothing.
    const vomb::TaxResults results = vomb::CalculateTaxes(vomb::ui::TextsOf(utf8));
    lastInputs_ = std::move(utf8);
    const auto fields = Results();
    for (std::size_t i = 0; i < vomb::kResultCount; ++i) {
        fields[i]->Write(QString::fromStdString(vomb::AmountToDisplayText(results[i])));
    }
    vomb::ui::AnnounceResults(this, fields);
    report_->ResultsChanged();
}

void TForm1::pribilKeyPress(AmountEdit* /*sender*/) {
    vomb::ui::Guarded(this, [this] { Calculate(); });
}

void TForm1::pribilChange(AmountEdit* sender) {
    const int caret =
        sender->hasSelectedText() ? sender->selectionStart() : sender->cursorPosition();
    const vomb::ui::NormalizedField field = vomb::ui::NormalizeAmountField(sender->text(), caret);
    // An unchanged text is not written, so the nested change this write causes ends at once.
    sender->Write(field.text);
    sender->setCursorPosition(field.caret);
}

void TForm1::FormCreate() {
    dataPath_ = vomb::DataFileForRun(vomb::ui::StoragePath(programPath_),
                                     vomb::kBuildPlacement);
    const std::optional<vomb::InputAmounts> loaded = vomb::LoadSavedInputs(dataPath_, savedInputs_);
    if (!loaded) return;
    const auto inputs = Inputs();
    for (std::size_t i = 0; i < vomb::kInputCount; ++i) {
        // A changed text runs pribilChange, which brings it into the fields' two-decimal form.
        inputs[i]->Write(QString::fromStdString(vomb::AmountToText((*loaded)[i])));
    }
    Calculate();
}

vomb::InputAmounts TForm1::ReadInputs() const {
    const auto inputs = Inputs();
    vomb::InputAmounts amounts;
    for (std::size_t i = 0; i < vomb::kInputCount; ++i) {
        amounts[i] = vomb::TextToAmount(inputs[i]->text().toStdString());
    }
    return amounts;
}

void TForm1::FormDestroy() { vomb::StoreSavedInputs(dataPath_, savedInputs_, ReadInputs()); }

void TForm1::SaveForSession() noexcept {
    try {
        vomb::StoreSavedInputs(dataPath_, savedInputs_, ReadInputs());
    } catch (const std::exception&) {
        // Not saved now by design; the end of the run converts again and reports the text.
    }
}

void TForm1::BitBtn1Click() {
    vomb::ui::Guarded(this, [this] { Calculate(); });
}
