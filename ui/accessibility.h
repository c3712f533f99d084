// What a screen reader gets from the window beyond Qt's defaults: the amount fields' own
// accessible interface, names for the pages, the new page's name on a page change, and the
// results after a calculation, all without touching the Tab cycle or the window's texts. The
// window hands over what it needs; this code knows nothing else of the window.
#pragma once

#include <array>

#include <QString>

#include "calc/taxes.h"

class QTabWidget;
class QWidget;

namespace vomb::ui {

class FieldEdit;

// The result fields in the calculation's order (ResultField).
using ResultFields = std::array<FieldEdit*, kResultCount>;

// Installs the accessible interfaces of the fields and pages (the factory once per process),
// names the pages, and makes a change of `pages` speak the new page's name. Call once the layout
// of `window` is built.
void SetUpScreenReader(QWidget* window, QTabWidget* pages);

// After a successful calculation: says the totals to the focused control and puts all twelve
// results into the descriptions of the two total fields, which are Tab stops.
void AnnounceResults(QWidget* window, const ResultFields& results);

// "Итого налогов 392,00 р., 39,20 %": the totals as the window shows them.
QString TotalsText(const ResultFields& results);

// The twelve results, the totals first, each with its row caption and unit, parted by ";":
// "Итого налогов 392,00 р., 39,20 %; НП 240,00 р.; ...".
QString AllResultsText(const ResultFields& results);

}  // namespace vomb::ui
