/*
 * Builds the data file's path by string work alone, leaving what depends on the disk or
 * environment to data_path_system. DataFileForRun first gets the program path with "/" separators,
 * the only ones the helpers split at, then picks the place. An empty data folder comes out as an
 * empty path.
 */
#include "storage/data_path.h"

#include "storage/data_path_system.h"

namespace vomb {
namespace {

std::size_t NameStart(std::string_view path) {
    return path.rfind('/') + 1;  // npos + 1 == 0: no folder
}

}  // namespace

std::string DataPathBase(std::string_view program_path) {
    const std::size_t name_start = NameStart(program_path);
    const std::size_t dot = program_path.rfind('.');
    // In "/opt/my.apps/calc" the dot is at 7 and the name starts at 13, so nothing is cut.
    if (dot == std::string_view::npos || dot < name_start) {
        return std::string(program_path);
    }
    return std::string(program_path.substr(0, dot));
}

std::string DataFilePath(std::string_view program_path) {
    return DataPathBase(program_path) + ".dat";
}

std::string DataFileInFolder(std::string_view program_path, std::string_view data_folder) {
    if (data_folder.empty()) return {};
    std::string folder(data_folder);
    if (!folder.ends_with('/')) folder += '/';
    const std::string base = DataPathBase(program_path);
    // Cutting the extension leaves the last "/" in place, so NameStart still fits `base`.
    return folder + "vomb/" + base.substr(NameStart(base)) + ".dat";
}

std::string DataHome(std::string_view xdg_data_home, std::string_view home) {
    if (xdg_data_home.starts_with('/')) return std::string(xdg_data_home);
    if (!home.starts_with('/')) return {};
    std::string folder(home);
    if (!folder.ends_with('/')) folder += '/';
    return folder + ".local/share";
}

std::string UserDataFilePath(std::string_view program_path, std::string_view xdg_data_home,
                             std::string_view home) {
    return DataFileInFolder(program_path, DataHome(xdg_data_home, home));
}

std::string DataFileForRun(std::string_view program_path, DataPlacement placement) {
    const std::string program = data_path_system::ProgramPathWithSlashes(program_path);
    if (placement == DataPlacement::kPortable) {
        std::string beside = DataFilePath(program);
        // Either answer suffices; asking this first spares the folder check, which on Windows
        // creates a probe file.
        if (data_path_system::SomethingAt(beside)) return beside;
        // The folder keeps its closing "/"; a bare program name gives an empty one.
        if (data_path_system::MayCreateFilesIn(program.substr(0, NameStart(program)))) {
            return beside;
        }
    }
    return DataFileInFolder(program, data_path_system::UserDataFolder());
}

}  // namespace vomb
