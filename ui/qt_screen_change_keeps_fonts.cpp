#include "ui/qt_screen_change_keeps_fonts.h"

#include <QFont>
#include <QObject>
#include <QWidget>

namespace vomb::ui {

void InheritFontsAgain(QWidget& window) {
    for (QObject* child : window.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow()) continue;
        // A font that sets nothing of its own: everything comes from the parent.
        widget->setFont(QFont());
        InheritFontsAgain(*widget);
    }
}

}  // namespace vomb::ui
