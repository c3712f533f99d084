// Behaviours of Qt that the window works around, checked on Qt alone, so that a Qt upgrade that
// ends one says so: each failing case names the code to delete. The Wayland ones need a
// compositor: tests/programs/qt_wayland_behaviour_test.sh.
#include <type_traits>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

// Declared by the Qt that can announce a text to a screen reader (none in 6.4).
class QAccessibleAnnouncementEvent;

namespace {

template <class T, class = void>
struct IsComplete : std::false_type {};
template <class T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

}  // namespace

class QtBehaviourTest : public QObject {
    Q_OBJECT

  private slots:
    // ui/qt_line_edit_empty_text_runs.*: Qt's line edit reports an empty run of text attributes
    // at every offset of its text.
    void lineEditReportsEmptyTextRuns() {
        QLineEdit edit;
        edit.setText(QStringLiteral("240000,00"));
        edit.show();
        QAccessibleInterface* const iface = QAccessible::queryAccessibleInterface(&edit);
        QVERIFY(iface != nullptr && iface->textInterface() != nullptr);
        for (const int offset : {0, 4, 8}) {
            int start = -1;
            int end = -1;
            iface->textInterface()->attributes(offset, &start, &end);
            QVERIFY2(start == offset && end == offset,
                     "Qt's line edit now reports a run of text attributes over its text: delete "
                     "ui/qt_line_edit_empty_text_runs.* and its use in ui/accessibility.cpp, then "
                     "run screen_reader_test");
        }
    }

    // ui/qt_screen_change_keeps_fonts.*: once a window has come to a screen of another dpi, its
    // widgets keep the font they had and no longer follow the window's.
    void screenChangeKeepsFonts() {
        QScreen* other = nullptr;
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->name() == QStringLiteral("150 %")) other = screen;
        }
        QVERIFY2(other != nullptr, "needs the screens of screens.json");
        QWidget window;
        auto* label = new QLabel(QStringLiteral("0,00"), &window);
        // A font of the window's own, as the main window sets.
        QFont font(QStringLiteral("DejaVu Sans Condensed"));
        font.setPixelSize(14);
        window.setFont(font);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.move(other->geometry().topLeft() + QPoint(40, 40));
        // The window's screen changes as Qt tells its widgets of the new one.
        QTRY_COMPARE(window.windowHandle()->screen(), other);
        font.setPixelSize(20);
        window.setFont(font);
        QVERIFY2(label->font().pixelSize() == 14,
                 "Qt's widgets follow their window's font after a change of screen: delete "
                 "ui/qt_screen_change_keeps_fonts.* and its use in ui/Unit1.cpp, then run "
                 "dpi_change_test");
    }

    // ui/qt_unspoken_accessible_changes.*: Qt has no event that has a screen reader say a text
    // while the focus stays.
    void noAnnouncementEvent() {
        QVERIFY2(!IsComplete<QAccessibleAnnouncementEvent>::value,
                 "Qt can announce a text (QAccessibleAnnouncementEvent): announce with it, delete "
                 "ui/qt_unspoken_accessible_changes.*, then run screen_reader_test");
    }
};

QTEST_MAIN(QtBehaviourTest)
#include "qt_behaviour_test.moc"
