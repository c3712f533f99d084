/*
 * Encodes paths as Qt's own file calls do, so both reach the same file.
 */
#include <QFile>
#include <QString>

#include "ui/storage_path.h"

namespace vomb::ui {

std::string StoragePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace vomb::ui
