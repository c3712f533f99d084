// Qt 6.4 sends a changed accessible name or description to the screen reader as a reference to
// the object, which Orca 43 cannot speak, and has no event to announce a text; Orca 43 has no
// notification role and drops active-descendant events. So hidden announcers report the focus
// with the message as their name.
// tests/window/qt_behaviour_test.cpp says when Qt offers an announcement of its own.
#pragma once

#include <QAccessible>
#include <QString>

class QAccessibleInterface;
class QObject;
class QWidget;

namespace vomb::ui {

// For the accessibility factory: an announcer's interface when `object` is one, else nullptr.
QAccessibleInterface* AnnouncerInterface(QObject* object);

// Makes the hidden announcers of `window`; once.
void AddAnnouncers(QWidget* window);

// Has a screen reader say `message` while the focus stays where it is, through an announcer of
// `window`. Says nothing while the window is not active. `role` is what the message is said as:
// a paragraph (Orca names no role for it), or a page tab for a page's name.
void Announce(QWidget* window, const QString& message,
              QAccessible::Role role = QAccessible::Paragraph);

}  // namespace vomb::ui
