// The start-up floor: the least a Qt 6 Widgets program with a window like vomb's does. The same
// kinds and number of controls (a tab widget with three pages, 23 line edits, 40 labels, a
// button, two plain text edits: 70) in a fixed window of the same size, with Qt's defaults for
// everything else: no style, font, icon, palette or data file of its own.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

namespace {

// The window's layout is drawn for 120 dpi, like vomb's.
int Scaled(const QWidget& window, int length) {
    return length * window.logicalDpiY() / 120;
}

void AddRow(QWidget* page, const QWidget& window, int row, int fields) {
    const int top = Scaled(window, 8 + 32 * row);
    (new QLabel(QStringLiteral("Подпись строки"), page))->move(Scaled(window, 9), top);
    for (int i = 0; i < fields; ++i) {
        auto* edit = new QLineEdit(QStringLiteral("0,00"), page);
        edit->setGeometry(Scaled(window, 169 + 136 * i), top, Scaled(window, 89),
                          Scaled(window, 24));
        (new QLabel(QStringLiteral("р."), page))->move(Scaled(window, 265 + 136 * i), top);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setFixedSize(Scaled(window, 441), Scaled(window, 336));

    auto* tabs = new QTabWidget(&window);
    tabs->setGeometry(Scaled(window, 4), Scaled(window, 36), Scaled(window, 433),
                      Scaled(window, 265));
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    auto* page3 = new QWidget;
    tabs->addTab(page1, QStringLiteral("&НП и НДС"));
    tabs->addTab(page2, QStringLiteral("Пенс. &фонд"));
    tabs->addTab(page3, QStringLiteral("&Помощь"));
    // Pages 1 and 2: eleven and nine fields in seven and six rows, as in vomb.
    const int page1_fields[] = {2, 2, 2, 2, 1, 1, 1};
    for (int row = 0; row < 7; ++row) AddRow(page1, window, row, page1_fields[row]);
    const int page2_fields[] = {1, 1, 1, 2, 2, 2};
    for (int row = 0; row < 6; ++row) AddRow(page2, window, row, page2_fields[row]);
    new QPlainTextEdit(QStringLiteral("О программе"), page3);
    (new QPlainTextEdit(QStringLiteral("Справка"), page3))->move(0, Scaled(window, 112));

    // The window's own row: a field, a button, two totals, and their labels.
    AddRow(&window, window, 0, 1);
    (new QPushButton(QStringLiteral("&Расчёт"), &window))
        ->move(Scaled(window, 309), Scaled(window, 4));
    AddRow(&window, window, 9, 2);
    // In place of vomb's two separator lines.
    for (int i = 0; i < 2; ++i) (new QLabel(QString(), page1))->move(0, Scaled(window, 104));

    window.show();
    return QApplication::exec();
}
