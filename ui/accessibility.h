// What a screen reader gets from the window beyond Qt's defaults: the amount fields' own
// accessible interface, names for the help texts, the new page's name on a page change, and the
// results after a calculation, all without touching the Tab cycle or the window's texts.
#pragma once

#include <QAccessible>
#include <QString>

class QWidget;
class TForm1;

namespace vomb::ui {

// Installs the accessible interfaces of the fields and pages (the factory once per process),
// names the help texts and the pages, and makes a page change speak the new page's name. Call
// once the layout is built.
void SetUpScreenReader(TForm1* window);

// After a successful calculation: says the totals to the focused control and puts all twelve
// results into the descriptions of the two total fields, which are Tab stops.
void AnnounceResults(TForm1* window);

// Has a screen reader say `message` while the focus stays where it is, through a hidden object
// of `window` that SetUpScreenReader made. Says nothing while the window is not active.
// `role` is what the message is said as: a paragraph (Orca names no role for it), or a page tab
// for a page's name.
void Announce(QWidget* window, const QString& message,
              QAccessible::Role role = QAccessible::Paragraph);

// "Итого налогов 392,00 р., 39,20 %": the totals as the window shows them.
QString TotalsText(const TForm1& window);

// The twelve results, the totals first, each with its row caption and unit, parted by ";":
// "Итого налогов 392,00 р., 39,20 %; НП 240,00 р.; ...".
QString AllResultsText(const TForm1& window);

}  // namespace vomb::ui
