#include <windows.h>
#include <shlobj.h>

#include <string>

#include "storage/data_path.h"
#include "storage/wide_path_windows.h"

namespace vomb {
namespace {

// Whether this user may create a file in `folder`: Windows decides by the folder's access list,
// which only an attempt reads reliably. The probe removes itself when its handle closes.
bool FolderTakesNewFiles(const std::string& folder) {
    const std::wstring probe =
        WidePath(folder + ".vomb-probe-" + std::to_string(GetCurrentProcessId()));
    const HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

// The roaming application data folder of this user ("C:/Users/NAME/AppData/Roaming").
std::string ApplicationDataFolder() {
    PWSTR folder = nullptr;
    std::string path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) {
        path = Utf8Path(folder);
    }
    CoTaskMemFree(folder);
    return path;
}

}  // namespace

std::string DataFileForRun(std::string_view program_path, DataPlacement placement) {
    std::string program(program_path);
    for (char& c : program) {
        if (c == '\\') c = '/';
    }
    if (placement == DataPlacement::kPortable) {
        std::string beside = DataFilePath(program);
        if (GetFileAttributesW(WidePath(beside).c_str()) != INVALID_FILE_ATTRIBUTES) return beside;
        const std::size_t name_start = program.rfind('/') + 1;  // 0: no folder
        if (FolderTakesNewFiles(program.substr(0, name_start))) return beside;
    }

    const std::string folder = ApplicationDataFolder();
    if (folder.empty()) return {};
    const std::string base = DataPathBase(program);
    return folder + "/vomb/" + base.substr(base.rfind('/') + 1) + ".dat";
}

}  // namespace vomb
