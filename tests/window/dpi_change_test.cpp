// The window follows a change of dpi: moved to a screen of another dpi (a monitor of another
// scale on Windows), or on a screen whose dpi changes (a new Xft.dpi on X11), it lays itself out
// again by the same table, and keeps what the user typed, selected and was looking at.
// Runs offscreen on the screens of screens.json: "design" at 120 dpi, where the window opens,
// "100 %" at 96 and "150 %" at 144 beside it.
#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSize>
#include <QTabWidget>
#include <QTest>
#include <qpa/qplatformnativeinterface.h>

#include <optional>
#include <vector>

#include "tests/window/layout_table.h"
#include "tests/window/qt_test_support.h"
#include "ui/Unit1.h"
#include "ui/account_window.h"
#include "ui/controls.h"
#include "ui/report_controller.h"

namespace {

QScreen* ScreenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) return screen;
    }
    return nullptr;
}

// The offscreen platform's own screen configuration, read and replaced at run time: what a
// desktop does when it announces a new dpi for a screen.
QJsonObject Configuration() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using Get = QJsonObject (*)(QPlatformNativeInterface*);
    auto* get = reinterpret_cast<Get>(native->nativeResourceForIntegration("configuration"));
    return get != nullptr ? get(native) : QJsonObject();
}

void Configure(const QJsonObject& configuration) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using Set = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    auto* set = reinterpret_cast<Set>(native->nativeResourceForIntegration("setConfiguration"));
    QVERIFY(set != nullptr);
    set(configuration, native);
}

QJsonObject WithDpi(QJsonObject configuration, const QString& screen, int dpi) {
    QJsonArray screens = configuration["screens"].toArray();
    for (auto&& entry : screens) {
        QJsonObject object = entry.toObject();
        if (object["name"].toString() == screen) object["logicalDpi"] = dpi;
        entry = object;
    }
    configuration["screens"] = screens;
    return configuration;
}

}  // namespace

class DpiChangeTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QApplication::setStyle(QStringLiteral("Fusion"));
        start_ = Configuration();
        QVERIFY2(!start_.isEmpty(), "the offscreen platform gives no configuration");
        QVERIFY2(ScreenNamed("100 %") && ScreenNamed("150 %"), "started without screens.json");
    }

    void init() {
        form_.Open();
        QCOMPARE(form_->screen()->name(), QStringLiteral("design"));
        QCOMPARE(form_->TextHeight(), 16);
    }

    void cleanup() {
        form_.Close();
        Configure(start_);
    }

    // screen: where the window is moved, or empty for a new dpi of the screen it is on.
    void layoutFollowsDpi_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<int>("textHeight");
        QTest::addColumn<QSize>("size");
        QTest::newRow("moved to a 150 % screen") << "150 %" << 144 << 17 << 20 << QSize(551, 420);
        QTest::newRow("moved to a 100 % screen") << "100 %" << 96 << 11 << 13 << QSize(358, 273);
        QTest::newRow("its screen's dpi set to 144") << "" << 144 << 17 << 20 << QSize(551, 420);
        QTest::newRow("its screen's dpi set to 96") << "" << 96 << 11 << 13 << QSize(358, 273);
    }

    void layoutFollowsDpi() {
        QFETCH(QString, screen);
        QFETCH(int, dpi);
        QFETCH(int, fontPixels);
        QFETCH(int, textHeight);
        QFETCH(QSize, size);
        // What the user made of the window: typed on both pages, selected a part of one text,
        // and left the focus there on page 2.
        vomb::test::TypeKeys(form_->pribil, "1000000");
        form_->PageControl1->setCurrentWidget(form_->TabSheet2);
        form_->esv->setFocus(Qt::TabFocusReason);
        vomb::test::TypeKeys(form_->esv, "20000");
        form_->esv->setSelection(1, 3);

        if (screen.isEmpty()) {
            Configure(WithDpi(start_, "design", dpi));
        } else {
            form_->move(ScreenNamed(screen)->geometry().topLeft() + QPoint(40, 40));
        }
        QTRY_COMPARE(form_->font().pixelSize(), fontPixels);
        QCOMPARE(form_->logicalDpiY(), dpi);
        QCOMPARE(form_->TextHeight(), textHeight);
        QCOMPARE(form_->size(), size);
        QCOMPARE(form_->minimumSize(), size);
        QCOMPARE(form_->maximumSize(), size);
        for (const vomb::test::ExpectedControl& row : vomb::test::ExpectedLayout()) {
            if (row.name == "pribil" || row.name == "esv") continue;  // typed in: checked below
            vomb::test::CheckControl(*form_.get(), row, textHeight);
            if (QTest::currentTestFailed()) return;
        }
        // The parts of the controls too, such as the tab row and the help texts' viewports.
        for (QWidget* part : form_->findChildren<QWidget*>()) {
            QVERIFY2(part->font().pixelSize() == fontPixels,
                     qPrintable(part->objectName() + " " + part->metaObject()->className()));
        }
        QCOMPARE(form_->pribil->text(), QStringLiteral("1000000,00"));
        QCOMPARE(form_->esv->text(), QStringLiteral("20000,00"));
        QCOMPARE(form_->esv->selectionStart(), 1);
        QCOMPARE(form_->esv->selectedText(), QStringLiteral("000"));
        QCOMPARE(QApplication::focusWidget(), form_->esv);
        QCOMPARE(form_->PageControl1->currentWidget(), form_->TabSheet2);
        vomb::test::CheckEverythingFits(*form_.get());

        // Back at 120 dpi, every place is the start's again.
        if (screen.isEmpty()) {
            Configure(start_);
        } else {
            form_->move(ScreenNamed("design")->geometry().topLeft() + QPoint(40, 40));
        }
        QTRY_COMPARE(form_->font().pixelSize(), 14);
        QCOMPARE(form_->size(), QSize(441, 336));
        form_->pribil->Write(QStringLiteral("0,00"));
        form_->esv->Write(QStringLiteral("0,00"));
        for (const vomb::test::ExpectedControl& row : vomb::test::ExpectedLayout()) {
            vomb::test::CheckControl(*form_.get(), row, 16);
            if (QTest::currentTestFailed()) return;
        }
    }

    // An open account takes the main window's new font and scales the size it was left at.
    void accountFollows() {
        form_->Report().ShowAccount(std::nullopt);
        vomb::ui::AccountWindow* account = form_->Report().AccountView();
        QVERIFY(account != nullptr);
        account->resize(320, 480);  // as the user left it
        form_->move(ScreenNamed("150 %")->geometry().topLeft() + QPoint(40, 40));
        QTRY_COMPARE(form_->font().pixelSize(), 17);
        QCOMPARE(account->font().pixelSize(), 17);
        QCOMPARE(account->Text()->font().pixelSize(), 17);
        QCOMPARE(account->size(), QSize(400, 600));  // by the text heights 20 over 16
    }

    // Qt may place a new window on another screen than the one it was measured on before it
    // existed: the first layout is redone for the screen it opens on.
    void opensOnAnotherScreen() {
        form_.Close();
        TForm1 form;
        QCOMPARE(form.TextHeight(), 16);
        form.move(ScreenNamed("150 %")->geometry().topLeft() + QPoint(40, 40));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.font().pixelSize(), 17);
        QCOMPARE(form.size(), QSize(551, 420));
        for (const vomb::test::ExpectedControl& row : vomb::test::ExpectedLayout()) {
            vomb::test::CheckControl(form, row, 20);
            if (QTest::currentTestFailed()) return;
        }
    }

  private:
    QJsonObject start_;
    vomb::test::ShownForm form_;
};

QTEST_MAIN(DpiChangeTest)
#include "dpi_change_test.moc"
