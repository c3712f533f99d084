// Qt 6.4: a line edit's accessible text reports an empty run of text attributes at every offset;
// Orca joins the runs into ranges that end one character before the text, and spoke every amount
// one character short ("0,0" for 0,00). The amount fields get an interface with one run over the
// whole text. tests/window/qt_behaviour_test.cpp says when Qt no longer does this.
#pragma once

class QAccessibleInterface;
class QObject;
class QWidget;

namespace vomb::ui {

// For the accessibility factory: the amount fields' own interface when `object` is one, else
// nullptr.
QAccessibleInterface* OneTextRunInterface(QObject* object);

// Replaces an interface Qt made already for any amount field of `window` by that one.
void UseOneTextRun(const QWidget& window);

}  // namespace vomb::ui
