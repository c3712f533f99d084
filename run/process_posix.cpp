#include <csignal>

#include <QFile>
#include <QFontDatabase>
#include <QString>

#include "run/process.h"

namespace vomb::run {

void PrepareProcess() {
    // Beyond a file-size limit a write should fail (and the saved file stay as it was) instead of
    // killing the program in the middle of its end sequence.
    std::signal(SIGXFSZ, SIG_IGN);
}

void PrepareApplication() {
    // The window's font, DejaVu Sans Condensed, is a dependency of the Debian package; the
    // self-contained program carries it (cmake/Carried.cmake), as its system may not have it.
    const QString carried = QStringLiteral(":/fonts/DejaVuSansCondensed.ttf");
    if (QFile::exists(carried)) QFontDatabase::addApplicationFont(carried);
}

}  // namespace vomb::run
