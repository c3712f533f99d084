#include "storage/data_path.h"

namespace vomb {

std::string DataPathBase(std::string_view program_path) {
    const std::size_t name_start = program_path.rfind('/') + 1;  // npos + 1 == 0: no folder
    const std::size_t dot = program_path.rfind('.');
    if (dot == std::string_view::npos || dot < name_start) {
        return std::string(program_path);
    }
    return std::string(program_path.substr(0, dot));
}

std::string DataFilePath(std::string_view program_path) {
    return DataPathBase(program_path) + ".dat";
}

}  // namespace vomb
