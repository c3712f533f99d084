// Qt 6.4: when a window comes to a screen of another dpi, Qt resolves the font of every widget in
// it again for that dpi and keeps the result as the widget's own font, so that none of them
// follows the window's font any more. The window hands each of its widgets back to the font of
// its parent before it scales its own. tests/window/qt_behaviour_test.cpp says when Qt no longer
// does this.
#pragma once

class QWidget;

namespace vomb::ui {

// Every widget inside `window`, down to but not into other windows, takes its parent's font
// again.
void InheritFontsAgain(QWidget& window);

}  // namespace vomb::ui
