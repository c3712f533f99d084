#include "ui/qt_unspoken_accessible_changes.h"

#include <QAccessibleWidget>
#include <QList>
#include <QWidget>

#include "ui/accessible_interfaces.h"

namespace vomb::ui {

namespace {

// Says what changed while the focus stays: Orca speaks an object that reports the focus without
// being focusable, by its name; the real focus keeps its place, and Orca goes back to it with the
// next caret move or focus change. The widget itself is never shown.
class Announcer : public QWidget {
  public:
    // `said_as`: the role its announcements are said as. Orca keeps an object's role once read.
    Announcer(QWidget* window, QAccessible::Role said_as) : QWidget(window), role(said_as) {
        hide();
    }

    const QAccessible::Role role;
    bool last = false;  // said the latest announcement of its role
};

class AnnouncerAccessible : public QAccessibleWidget {
  public:
    explicit AnnouncerAccessible(Announcer* announcer)
        : QAccessibleWidget(announcer, announcer->role) {}
};

}  // namespace

QAccessibleInterface* AnnouncerInterface(QObject* object) {
    auto* announcer = dynamic_cast<Announcer*>(object);
    return announcer != nullptr ? new AnnouncerAccessible(announcer) : nullptr;
}

void AddAnnouncers(QWidget* window) {
    // Two of each role, taking turns: Orca stays on the one it last spoke until the caret or
    // the focus moves, and does not speak the object it is on once more. Results are said as a
    // paragraph, for which Orca speaks no role; a page's name as a page tab, like the focus going
    // into a page.
    for (const QAccessible::Role role : {QAccessible::Paragraph, QAccessible::PageTab}) {
        UseOwnInterface<AnnouncerAccessible>(new Announcer(window, role));
        UseOwnInterface<AnnouncerAccessible>(new Announcer(window, role));
    }
}

void Announce(QWidget* window, const QString& message, QAccessible::Role role) {
    // Announcer has no meta-object of its own, so findChildren would take it for any QWidget.
    QList<Announcer*> announcers;
    for (QObject* child : window->children()) {
        auto* announcer = dynamic_cast<Announcer*>(child);
        if (announcer != nullptr && announcer->role == role) announcers << announcer;
    }
    if (announcers.size() != 2 || !window->isActiveWindow()) return;
    Announcer* const announcer = announcers[0]->last ? announcers[1] : announcers[0];
    announcers[0]->last = false;
    announcers[1]->last = false;
    announcer->last = true;
    // The screen reader reads the name when it comes to the event, so the name stays.
    announcer->setAccessibleName(message);
    QAccessibleEvent event(announcer, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

}  // namespace vomb::ui
