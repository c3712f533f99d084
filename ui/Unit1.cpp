#include "ui/Unit1.h"

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>

#include "calc/amount.h"
#include "calc/fields.h"
#include "storage/data_path.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/field_rules.h"
#include "ui/report_error.h"

// The window's icon, 32x32 and 16x16 in 16 colours: XPM images are C arrays.
#include "ui/icon16.xpm"
#include "ui/icon32.xpm"

TForm1* Form1 = nullptr;

using vomb::ui::AmountEdit;
using vomb::ui::FieldEdit;
using vomb::ui::ScaleLength;

namespace {

// The layout is drawn for 120 dpi and a font whose text height there is 16 pixels. DejaVu Sans
// Condensed at 14 pixels has exactly that height (ascent 13, descent 3), shows Cyrillic, and its
// widths come within a pixel or two of the layout's label widths; plain DejaVu Sans is about a
// tenth wider and would wrap the help text past the bottom of its box.
constexpr int kDesignDpi = 120;
constexpr int kDesignTextHeight = 16;
constexpr int kDesignFontPixels = 14;
const char* const kFontFamily = "DejaVu Sans Condensed";

constexpr int kMargin = 4;  // blank border between the window frame and the client area
constexpr int kClientWidth = 433;
constexpr int kClientHeight = 328;
constexpr int kEditWidth = 89;
constexpr int kEditHeight = 24;
constexpr int kTabPadding = 14;  // vertical padding of the tab row's tabs
constexpr int kRateLimit = 6;
constexpr int kMoneyLimit = 50;

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString AccessibleName(const vomb::FieldInfo& info) {
    return Utf8(info.caption) + QStringLiteral(", ") + Utf8(info.unit);
}

// Results and help texts stand on the button-face colour instead of the edit colour.
void UseButtonFace(QWidget* control) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    control->setPalette(palette);
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const QStringList& lines) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setFrameShape(QFrame::NoFrame);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setTabChangesFocus(true);  // otherwise Tab would type a tab character
    // A narrow margin like a borderless text area's; Qt's default 4 pixels would wrap the
    // longest help line.
    memo->document()->setDocumentMargin(2);
    UseButtonFace(memo);
    memo->setPlainText(lines.join(u'\n'));
    return memo;
}

}  // namespace

TForm1::TForm1(QString program_path, QWidget* parent)
    : QWidget(parent,
              // No maximise button, also in the Motif hints that some window managers read.
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                  Qt::WindowCloseButtonHint),
      programPath_(program_path.isEmpty() ? QCoreApplication::applicationFilePath()
                                          : std::move(program_path)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Расчёт налогов ИП"));
    // Decoded from the arrays compiled in: read from a file, the images would make Qt load
    // and probe every image format plugin first, which cost the start-up about 3 ms
    // of processor time and 0.5 MiB.
    QIcon icon;
    icon.addPixmap(QPixmap(icon32));
    icon.addPixmap(QPixmap(icon16));
    setWindowIcon(icon);

    // First the font follows the screen's dpi, then every length follows the font's height.
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPixelSize(ScaleLength(kDesignFontPixels, logicalDpiY(), kDesignDpi));
    font.setStyleStrategy(QFont::PreferDefault);
    setFont(font);
    textHeight_ = QFontMetrics(font).height();

    setFixedSize(Scaled(kClientWidth) + 2 * Scaled(kMargin),
                 Scaled(kClientHeight) + 2 * Scaled(kMargin));
    BuildLayout();
    SetUpKeyboard();
    vomb::ui::SetUpScreenReader(this);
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

QLabel* TForm1::MakeLabel(QWidget* parent, const char* name, const QString& text, int left,
                          int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    // Labels are as wide as their text, which in this font can differ from the layout's figures
    // by a pixel or two; every one still ends well before the next control of its row.
    Place(label, left, top, 0, kDesignTextHeight);
    label->resize(label->sizeHint().width(), label->height());
    return label;
}

AmountEdit* TForm1::MakeInput(QWidget* parent, vomb::InputField field, int left, int top) {
    const vomb::FieldInfo& info = vomb::kInputFields[field];
    const int limit = info.unit == vomb::kPercent ? kRateLimit : kMoneyLimit;
    auto* edit = new AmountEdit(limit, parent);
    edit->setObjectName(Utf8(info.name));
    edit->setAccessibleName(AccessibleName(info));
    Place(edit, left, top, kEditWidth, kEditHeight);
    connect(edit, &AmountEdit::textChanged, this, [this, edit] { pribilChange(edit); });
    connect(edit, &AmountEdit::enterPressed, this, &TForm1::pribilKeyPress);
    return edit;
}

FieldEdit* TForm1::MakeResult(QWidget* parent, vomb::ResultField field, int left, int top) {
    const vomb::FieldInfo& info = vomb::kResultFields[field];
    auto* edit = new FieldEdit(parent);
    edit->setObjectName(Utf8(info.name));
    edit->setAccessibleName(AccessibleName(info));
    edit->setText(QStringLiteral("0,00"));
    edit->setReadOnly(true);
    // Reached by a click; inr and inp are made tab stops again below.
    edit->setFocusPolicy(Qt::ClickFocus);
    UseButtonFace(edit);
    Place(edit, left, top, kEditWidth, kEditHeight);
    return edit;
}

void TForm1::BuildLayout() {
    const QString roubles = Utf8(vomb::kRoubles);
    const QString percent = Utf8(vomb::kPercent);
    // Row captions come from the same table that names the fields for screen readers.
    const auto caption = [](const vomb::FieldInfo& info) { return Utf8(info.caption); };

    Label1 = MakeLabel(this, "Label1", caption(vomb::kInputFields[vomb::kPribil]), 9, 0);
    pribil = MakeInput(this, vomb::kPribil, 81, 0);
    Label3 = MakeLabel(this, "Label3", roubles, 177, 0);
    Label12 = MakeLabel(this, "Label12", caption(vomb::kResultFields[vomb::kInr]), 9, 304);
    BitBtn1 = new QPushButton(QStringLiteral("&Расчёт"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Outside a dialog a push button ignores Enter unless it is an auto-default button.
    BitBtn1->setAutoDefault(true);
    Place(BitBtn1, 305, 0, 89, 25);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    inr = MakeResult(this, vomb::kInr, 305, 304);
    inr->setFocusPolicy(Qt::StrongFocus);
    Label22 = MakeLabel(this, "Label22", roubles, 401, 304);
    inp = MakeResult(this, vomb::kInp, 169, 304);
    inp->setFocusPolicy(Qt::StrongFocus);
    Label23 = MakeLabel(this, "Label23", percent, 265, 304);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Place(PageControl1, 0, 32, 433, 265);
    auto* tabRowStyle = new vomb::ui::TabRowStyle(Scaled(kTabPadding));
    tabRowStyle->setParent(PageControl1->tabBar());
    PageControl1->tabBar()->setStyle(tabRowStyle);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("&НП и НДС"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Пенс. &фонд"));

    Label2 = MakeLabel(TabSheet1, "Label2", caption(vomb::kInputFields[vomb::kNp]), 9, 8);
    np = MakeInput(TabSheet1, vomb::kNp, 81, 8);
    Label4 = MakeLabel(TabSheet1, "Label4", percent, 177, 8);
    npr = MakeResult(TabSheet1, vomb::kNpr, 305, 8);
    Label9 = MakeLabel(TabSheet1, "Label9", roubles, 401, 8);
    Label10 = MakeLabel(TabSheet1, "Label10", roubles, 401, 40);
    mbr = MakeResult(TabSheet1, vomb::kMbr, 305, 40);
    Label6 = MakeLabel(TabSheet1, "Label6", percent, 265, 40);
    mb = MakeInput(TabSheet1, vomb::kMb, 169, 40);
    Label5 = MakeLabel(TabSheet1, "Label5", caption(vomb::kInputFields[vomb::kMb]), 9, 40);
    Label8 = MakeLabel(TabSheet1, "Label8", caption(vomb::kResultFields[vomb::kBmop]), 9, 72);
    bmor = MakeResult(TabSheet1, vomb::kBmor, 305, 72);
    Label11 = MakeLabel(TabSheet1, "Label11", roubles, 401, 72);
    ndsr = MakeResult(TabSheet1, vomb::kNdsr, 305, 112);
    Label19 = MakeLabel(TabSheet1, "Label19", roubles, 401, 112);
    nds = MakeInput(TabSheet1, vomb::kNds, 81, 112);
    Label14 = MakeLabel(TabSheet1, "Label14", percent, 177, 112);
    Label13 = MakeLabel(TabSheet1, "Label13", caption(vomb::kInputFields[vomb::kNds]), 9, 112);
    Label15 = MakeLabel(TabSheet1, "Label15", caption(vomb::kResultFields[vomb::kNb]), 9, 144);
    nb = MakeResult(TabSheet1, vomb::kNb, 169, 144);
    Label16 = MakeLabel(TabSheet1, "Label16", roubles, 265, 144);
    Label17 = MakeLabel(TabSheet1, "Label17", roubles, 265, 176);
    snds = MakeResult(TabSheet1, vomb::kSnds, 169, 176);
    Label18 = MakeLabel(TabSheet1, "Label18", caption(vomb::kResultFields[vomb::kSnds]), 9, 176);
    Label20 = MakeLabel(TabSheet1, "Label20", caption(vomb::kInputFields[vomb::kVicheti]), 9, 208);
    vicheti = MakeInput(TabSheet1, vomb::kVicheti, 169, 208);
    Label21 = MakeLabel(TabSheet1, "Label21", roubles, 265, 208);
    Bevel2 = new vomb::ui::Bevel(TabSheet1);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Place(Bevel2, 1, 104, 409, 9);

    Label7 = MakeLabel(TabSheet2, "Label7", caption(vomb::kInputFields[vomb::kScpf]), 8, 8);
    scpf = MakeInput(TabSheet2, vomb::kScpf, 169, 8);
    Label24 = MakeLabel(TabSheet2, "Label24", roubles, 265, 8);
    Label25 = MakeLabel(TabSheet2, "Label25", caption(vomb::kInputFields[vomb::kNcpf]), 8, 40);
    ncpf = MakeInput(TabSheet2, vomb::kNcpf, 169, 40);
    Label26 = MakeLabel(TabSheet2, "Label26", roubles, 265, 40);
    Label27 = MakeLabel(TabSheet2, "Label27", roubles, 265, 72);
    esv = MakeInput(TabSheet2, vomb::kEsv, 169, 72);
    Label28 = MakeLabel(TabSheet2, "Label28", caption(vomb::kInputFields[vomb::kEsv]), 8, 72);
    Label29 = MakeLabel(TabSheet2, "Label29", caption(vomb::kInputFields[vomb::kC1p]), 9, 104);
    c1p = MakeInput(TabSheet2, vomb::kC1p, 169, 104);
    Label30 = MakeLabel(TabSheet2, "Label30", percent, 265, 104);
    Label31 = MakeLabel(TabSheet2, "Label31", caption(vomb::kInputFields[vomb::kC2p]), 9, 136);
    c2p = MakeInput(TabSheet2, vomb::kC2p, 169, 136);
    Label32 = MakeLabel(TabSheet2, "Label32", percent, 265, 136);
    Label33 = MakeLabel(TabSheet2, "Label33", caption(vomb::kInputFields[vomb::kC3p]), 9, 168);
    c1r = MakeResult(TabSheet2, vomb::kC1r, 305, 104);
    Label35 = MakeLabel(TabSheet2, "Label35", roubles, 401, 104);
    c2r = MakeResult(TabSheet2, vomb::kC2r, 305, 136);
    Label36 = MakeLabel(TabSheet2, "Label36", roubles, 401, 136);
    c3r = MakeResult(TabSheet2, vomb::kC3r, 305, 168);
    Label37 = MakeLabel(TabSheet2, "Label37", roubles, 398, 168);
    c3p = MakeInput(TabSheet2, vomb::kC3p, 169, 168);
    Label34 = MakeLabel(TabSheet2, "Label34", percent, 265, 168);
    bmop = MakeResult(TabSheet1, vomb::kBmop, 169, 72);
    Label38 = MakeLabel(TabSheet1, "Label38", percent, 265, 72);

    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("&Помощь"));
    Memo1 = MakeMemo(TabSheet3, "Memo1",
                     {QStringLiteral("vomb 1.0"),
                      QStringLiteral("Расчёт налогов индивидуального предпринимателя"),
                      QStringLiteral("Авторы: команда разработчиков vomb"),
                      QStringLiteral("Сайт: https://vomb.example.org")});
    Place(Memo1, 8, 8, 409, 81);
    Bevel1 = new vomb::ui::Bevel(TabSheet3);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Place(Bevel1, 1, 104, 409, 9);
    Memo2 = MakeMemo(TabSheet3, "Memo2",
                     {QStringLiteral("Укажите прибыль."),
                      QStringLiteral("Заполните процентные ставки НП и НДС. Укажите при "),
                      QStringLiteral("необходимости вычеты."),
                      QStringLiteral("Заполните при необходимости отчисления в пенсионный "),
                      QStringLiteral("фонд и процентную разбивку единого социального налога."),
                      QStringLiteral("Нажмите кнопку \"Расчёт\".")});
    Place(Memo2, 8, 112, 409, 113);

    PageControl1->setCurrentIndex(0);
}

void TForm1::SetUpKeyboard() {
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
        // On its first activation the window puts the focus in pribil with the text selected,
        // so that typing replaces it; an activation keeps a selection that is already there.
        shown_ = true;
        pribil->setFocus(Qt::ActiveWindowFocusReason);
        pribil->selectAll();
    }
}

std::array<AmountEdit*, vomb::kInputCount> TForm1::Inputs() const {
    return {pribil, np, mb, nds, vicheti, scpf, ncpf, esv, c1p, c2p, c3p};
}

std::array<FieldEdit*, vomb::kResultCount> TForm1::Results() const {
    return {npr, mbr, bmor, bmop, snds, nb, ndsr, inr, inp, c1r, c2r, c3r};
}

void TForm1::Calculate() {
    const auto inputs = Inputs();
    std::array<std::string, vomb::kInputCount> utf8;
    vomb::InputTexts texts;
    for (std::size_t i = 0; i < vomb::kInputCount; ++i) {
        utf8[i] = inputs[i]->text().toStdString();
        texts[i] = utf8[i];
    }
    // Everything is computed before the first field is written, so a failure changes nothing.
    const vomb::TaxResults results = vomb::CalculateTaxes(texts);
    const auto fields = Results();
    for (std::size_t i = 0; i < vomb::kResultCount; ++i) {
        fields[i]->Write(QString::fromStdString(vomb::AmountToDisplayText(results[i])));
    }
    vomb::ui::AnnounceResults(this);
}

void TForm1::pribilKeyPress(AmountEdit* /*sender*/) {
    vomb::ui::Guarded([this] { Calculate(); });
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
    dataPath_ = vomb::DataFilePath(QFile::encodeName(programPath_).toStdString());
    const std::optional<vomb::InputAmounts> loaded = vomb::LoadSavedInputs(dataPath_, savedInputs_);
    if (!loaded) return;
    const auto inputs = Inputs();
    for (std::size_t i = 0; i < vomb::kInputCount; ++i) {
        // A changed text runs pribilChange, which brings it into the fields' two-decimal form.
        inputs[i]->Write(QString::fromStdString(vomb::AmountToText((*loaded)[i])));
    }
    Calculate();
}

void TForm1::FormDestroy() {
    const auto inputs = Inputs();
    vomb::InputAmounts amounts;
    for (std::size_t i = 0; i < vomb::kInputCount; ++i) {
        amounts[i] = vomb::TextToAmount(inputs[i]->text().toStdString());
    }
    vomb::StoreSavedInputs(dataPath_, savedInputs_, amounts);
}

void TForm1::BitBtn1Click() {
    vomb::ui::Guarded([this] { Calculate(); });
}
