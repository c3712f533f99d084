#include <QString>

#include "ui/storage_path.h"

namespace vomb::ui {

// Not QFile::encodeName: that is the ANSI code page here, in which most names cannot be written.
std::string StoragePath(const QString& path) {
    return path.toUtf8().toStdString();
}

}  // namespace vomb::ui
