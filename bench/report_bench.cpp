// The account window and the PDF report, timed in the program's own process: from Shift+F1 to
// the account window's first frame, and from the save to a complete PDF on the disk, with the
// PDF's size. A benchmark, not a test: run it on a quiet machine, e.g. on an Xvfb:
//
//   xvfb-run -s '-screen 0 1280x1024x24' build/bench/vomb-report-bench [RUNS]
//
// (QT_QPA_PLATFORM=offscreen also works, without a real window system's costs.)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ui/Unit1.h"
#include "ui/account_window.h"
#include "ui/controls.h"
#include "ui/report_controller.h"

namespace {

// Notes when the watched widget has painted.
class FirstPaint : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    QApplication::setStyle(QStringLiteral("Fusion"));
    TForm1 form;
    const char* typical[][2] = {{"pribil", "1000000"}, {"np", "24"},         {"mb", "2"},
                                {"nds", "20"},         {"vicheti", "50000"}, {"scpf", "1800"},
                                {"ncpf", "600"},       {"esv", "20000"},     {"c1p", "28"},
                                {"c2p", "4"},          {"c3p", "3,6"}};
    for (const auto& [name, text] : typical) {
        form.findChild<vomb::ui::AmountEdit*>(QString::fromLatin1(name))
            ->Write(QString::fromLatin1(text));
    }
    form.show();
    form.Calculate();
    QApplication::processEvents();

    std::vector<double> opens;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        form.Report().ShowAccount(vomb::kInp);
        FirstPaint watch;
        QWidget* viewport = form.Report().AccountView()->Text()->viewport();
        viewport->installEventFilter(&watch);
        while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
        opens.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        viewport->removeEventFilter(&watch);
        form.Report().AccountView()->close();
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("report.pdf"));
    std::vector<double> saves;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        form.Report().SaveReportPdf(path);
        saves.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "account window, Shift+F1 to its first frame: median %.1f ms, best %.1f ms (%d runs)\n",
        Median(opens), *std::min_element(opens.begin(), opens.end()), runs);
    std::printf("PDF report, save to a complete file: median %.0f ms, best %.0f ms; %lld bytes\n",
                Median(saves), *std::min_element(saves.begin(), saves.end()),
                static_cast<long long>(QFileInfo(path).size()));
    return 0;
}
