#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "storage/data_path.h"

namespace vomb {
namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

std::string DataFileForRun(std::string_view program_path, DataPlacement placement) {
    if (placement == DataPlacement::kPortable) {
        std::string beside = DataFilePath(program_path);
        struct stat st {};
        if (::lstat(beside.c_str(), &st) == 0) return beside;
        // Whether a save could create the file there, judged by the effective user as open()
        // does. Root passes wherever the file system itself is writable, and keeps the file beside.
        const std::size_t name_start = program_path.rfind('/') + 1;  // 0: no folder
        const std::string folder =
            name_start == 0 ? std::string(".") : std::string(program_path.substr(0, name_start));
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return beside;
    }

    const std::string_view xdg_data_home = Environment("XDG_DATA_HOME");
    const std::string_view home = Environment("HOME");
    // The data home may be made at the first save, but never the home itself.
    if (!xdg_data_home.starts_with('/') && !(home.starts_with('/') && IsFolder(std::string(home)))) {
        return {};
    }
    return UserDataFilePath(program_path, xdg_data_home, home);
}

}  // namespace vomb
