#include "ui/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vomb::ui {

bool InstallQtTranslation() {
    // Owned by the application, which keeps using it until the end of the run.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // A program on a static Qt carries the file (cmake/Carried.cmake); elsewhere it is the system's.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QStringLiteral(":/translations")) &&
        !translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace vomb::ui
