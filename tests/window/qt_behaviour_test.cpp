// Behaviours of Qt that the window works around, checked on Qt alone, so that a Qt upgrade that
// ends one says so: each failing case names the code to delete. The Wayland ones need a
// compositor: tests/programs/qt_wayland_behaviour_test.sh.
#include <type_traits>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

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
