#include <QFontDatabase>
#include <QString>

#include "ui/platform.h"

namespace vomb::ui {

// Not QFile::encodeName: that is the ANSI code page here, in which most names cannot be written.
std::string StoragePath(const QString& path) {
    return path.toUtf8().toStdString();
}

void PrepareProcess() {}

void PrepareApplication() {
    // Windows has no DejaVu Sans Condensed, for which the layout is drawn: the program carries it
    // (the "fonts" resource of the program, cmake/Windows.cmake).
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DejaVuSansCondensed.ttf"));
}

}  // namespace vomb::ui
