// Saves a picture of the window on each of its pages for the documentation:
//   QT_QPA_PLATFORM=offscreen QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=120 window_screenshots DIR
// The files are named after the page and the dpi, e.g. window-page1-120dpi.png.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

#include "ui/Unit1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: window_screenshots DIR\n");
        return 2;
    }
    const QDir dir(arguments.at(1));
    TForm1 form;
    Form1 = &form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        return 1;
    }
    for (int page = 0; page < form.PageControl1->count(); ++page) {
        form.PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        const QString name =
            QStringLiteral("window-page%1-%2dpi.png").arg(page + 1).arg(form.logicalDpiY());
        if (!form.grab().save(dir.filePath(name))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath(name)));
            return 1;
        }
    }
    Form1 = nullptr;
    return 0;
}
