// Qt's own texts in Russian, like the window's: the standard menus of fields and the print and
// save dialogs.
#pragma once

namespace vomb::ui {

// Installs Qt's Russian translation (qtbase_ru) into the running application: from the
// program's own resources where it carries it (Windows), else from Qt's translations folder.
// Returns false, and changes nothing, where it is not installed: Qt then speaks
// English in its dialogs, and everything still works.
bool InstallQtTranslation();

}  // namespace vomb::ui
