#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "storage/data_path.h"
#include "storage/data_path_system.h"

namespace vomb::data_path_system {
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

// A backslash is an ordinary letter in a POSIX name.
std::string ProgramPathWithSlashes(std::string_view program_path) {
    return std::string(program_path);
}

// lstat: a dangling symbolic link counts, and the save writes through it.
bool SomethingAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Judged by the effective user as open() does. Root passes wherever the file system itself is
// writable, and keeps the file beside the program.
bool MayCreateFilesIn(const std::string& folder) {
    const std::string name = folder.empty() ? std::string(".") : folder;
    return ::faccessat(AT_FDCWD, name.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// $XDG_DATA_HOME or ~/.local/share. The data home may be made at the first save, but never the
// home itself.
std::string UserDataFolder() {
    const std::string_view xdg_data_home = Environment("XDG_DATA_HOME");
    const std::string_view home = Environment("HOME");
    if (!xdg_data_home.starts_with('/') &&
        !(home.starts_with('/') && IsFolder(std::string(home)))) {
        return {};
    }
    return DataHome(xdg_data_home, home);
}

}  // namespace vomb::data_path_system
