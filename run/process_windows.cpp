#include <QFontDatabase>
#include <QString>

#include "run/process.h"

namespace vomb::run {

void PrepareProcess() {}

void PrepareApplication() {
    // Windows has no DejaVu Sans Condensed, for which the layout is drawn: the program carries it
    // (the "fonts" resource of the program, cmake/Carried.cmake).
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DejaVuSansCondensed.ttf"));
}

}  // namespace vomb::run
