// Where the saved inputs live. A portable build keeps them beside the program's own file, named
// after it, so that each copy of the program in its own folder keeps its own inputs; where the
// program's folder is closed to its user, in that user's data folder. An installed build (a
// system package, an installer) always keeps them in the user's data folder.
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

// The per-user data file of the program at `program_path` in the user's data folder
// `data_folder`: "<data_folder>/vomb/<name>.dat", <name> being the program file's name less its
// extension. Empty when `data_folder` is. Pure.
std::string DataFileInFolder(std::string_view program_path, std::string_view data_folder);

// The data home by the XDG base directory rules: `xdg_data_home` when that is an absolute path (a
// relative one is ignored), else `home` + "/.local/share". Empty when neither gives an absolute
// folder. Pure.
std::string DataHome(std::string_view xdg_data_home, std::string_view home);

// The per-user data file of the program at `program_path` on POSIX: DataFileInFolder in DataHome.
// Pure.
std::string UserDataFilePath(std::string_view program_path, std::string_view xdg_data_home,
                             std::string_view home);

// Where a build keeps the data file.
enum class DataPlacement {
    // Beside the program first: the build tree, a per-user install, a copied program.
    kPortable,
    // Always the user's own data folder, for root too: a program in a system folder must never
    // leave a file there that every other user would then find and could not write.
    kInstalled,
};

// The placement this build was configured with (CMake's VOMB_INSTALLED).
inline constexpr DataPlacement kBuildPlacement =
#if VOMB_INSTALLED
    DataPlacement::kInstalled;
#else
    DataPlacement::kPortable;
#endif

// The data file this run uses, worked out once at start-up from the file system and the
// environment ($XDG_DATA_HOME, $HOME). Portable: the file beside the program (DataFilePath) when
// anything is already in its place, or when this user may create files in the program's folder;
// otherwise the per-user file (UserDataFilePath), which the first save creates together with its
// folder. Installed: always the per-user file; a file beside the program is never looked at.
// Empty when the per-user file is needed and has no home (no $HOME, or one that does not exist):
// then nothing loads and every save fails silently. On Windows the user's data folder is the
// roaming application data folder (%APPDATA%\vomb\<name>.dat), `program_path` may use either
// slash, and the path given uses "/". Never throws except for a failed allocation.
std::string DataFileForRun(std::string_view program_path, DataPlacement placement);

}  // namespace vomb
