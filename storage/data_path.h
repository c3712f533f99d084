// Where the saved inputs live: beside the program's own file, named after it, so that each copy
// of the program in its own folder keeps its own inputs.
#pragma once

#include <string>
#include <string_view>

namespace vomb {

// The program's full path without the extension of its file name: the last "." after the last
// "/" and everything behind it are dropped. A file name without "." is kept whole, and dots in
// folder names are never touched: "/opt/my.apps/calc.old.exe" gives "/opt/my.apps/calc.old".
// Pure; `program_path` should be the resolved path of the running executable, not argv[0].
std::string DataPathBase(std::string_view program_path);

// The data file of the program at `program_path`: DataPathBase followed by ".dat".
std::string DataFilePath(std::string_view program_path);

}  // namespace vomb
