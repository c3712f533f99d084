// What the data file's place asks of the system, one answer per system (data_path_posix.cpp,
// data_path_windows.cpp); the rules that weigh the answers are in data_path.cpp. Paths are UTF-8
// with "/" between names.
#pragma once

#include <string>
#include <string_view>

namespace vomb::data_path_system {

// The program's path with "/" between names: Windows takes either slash, POSIX only "/".
std::string ProgramPathWithSlashes(std::string_view program_path);

// Whether anything at all is at `path`: a file, a folder, a link even if it leads nowhere.
bool SomethingAt(const std::string& path);

// Whether this user may create a file in `folder` (ending in "/"; empty for the current folder).
bool MayCreateFilesIn(const std::string& folder);

// This user's own data folder, which the first save may make; empty when there is none.
std::string UserDataFolder();

}  // namespace vomb::data_path_system
