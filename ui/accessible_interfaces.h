// Shared by the accessibility code that gives controls interfaces of its own.
#pragma once

#include <QAccessible>
#include <QWidget>

namespace vomb::ui {

// A control built while a screen reader was already listening has Qt's interface cached;
// dropped before the window shows, the next ask builds ours.
template <class Ours>
void UseOwnInterface(QWidget* widget) {
    QAccessibleInterface* const iface = QAccessible::queryAccessibleInterface(widget);
    if (iface != nullptr && dynamic_cast<Ours*>(iface) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

}  // namespace vomb::ui
