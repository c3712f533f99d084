#include <windows.h>
#include <shlobj.h>

#include <string>

#include "storage/data_path_system.h"
#include "storage/wide_path_windows.h"

namespace vomb::data_path_system {

std::string ProgramPathWithSlashes(std::string_view program_path) {
    std::string program(program_path);
    for (char& c : program) {
        if (c == '\\') c = '/';
    }
    return program;
}

bool SomethingAt(const std::string& path) {
    return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Windows decides by the folder's access list, which only an attempt reads reliably. The probe
// removes itself when its handle closes.
bool MayCreateFilesIn(const std::string& folder) {
    const std::wstring probe =
        WidePath(folder + ".vomb-probe-" + std::to_string(GetCurrentProcessId()));
    const HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

// The roaming application data folder ("C:/Users/NAME/AppData/Roaming").
std::string UserDataFolder() {
    PWSTR folder = nullptr;
    std::string path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) {
        path = Utf8Path(folder);
    }
    CoTaskMemFree(folder);
    return path;
}

}  // namespace vomb::data_path_system
