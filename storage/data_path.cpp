#include "storage/data_path.h"

namespace vomb {
namespace {

std::size_t NameStart(std::string_view path) {
    return path.rfind('/') + 1;  // npos + 1 == 0: no folder
}

}  // namespace

std::string DataPathBase(std::string_view program_path) {
    const std::size_t name_start = NameStart(program_path);
    const std::size_t dot = program_path.rfind('.');
    if (dot == std::string_view::npos || dot < name_start) {
        return std::string(program_path);
    }
    return std::string(program_path.substr(0, dot));
}

std::string DataFilePath(std::string_view program_path) {
    return DataPathBase(program_path) + ".dat";
}

std::string UserDataFilePath(std::string_view program_path, std::string_view xdg_data_home,
                             std::string_view home) {
    std::string folder;
    if (xdg_data_home.starts_with('/')) {
        folder = xdg_data_home;
    } else if (home.starts_with('/')) {
        folder = home;
        if (!folder.ends_with('/')) folder += '/';
        folder += ".local/share";
    } else {
        return {};
    }
    if (!folder.ends_with('/')) folder += '/';
    const std::string base = DataPathBase(program_path);
    return folder + "vomb/" + base.substr(NameStart(base)) + ".dat";
}

}  // namespace vomb
