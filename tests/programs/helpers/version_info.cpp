// Prints the version information of a Windows program file as Windows reads it for a file's
// properties: the numbers, then for each language the file declares its texts, one a line:
//   file 1.0.0.0
//   product 1.0.0.0
//   0419 FileDescription <text>
// Usage: version_info FILE.exe; exit status 1 when the file has no version information. A
// language's texts not found are left out.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::string Quad(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + '.' + std::to_string(LOWORD(high)) + '.' +
           std::to_string(HIWORD(low)) + '.' + std::to_string(LOWORD(low));
}

// The version information resources of a file, one per language it was written in: a file may
// keep all its languages in one (as windres makes it) or one each (as makensis does).
BOOL CALLBACK AddResource(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language,
                          LONG_PTR resources) {
    const HRSRC found = FindResourceExW(module, type, name, language);
    const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    if (loaded == nullptr) return TRUE;
    const char* data = static_cast<const char*>(LockResource(loaded));
    // VerQueryValueW may use room after the data, as it may after GetFileVersionInfoW's copy.
    std::vector<char> copy(data, data + SizeofResource(module, found));
    copy.resize(copy.size() * 2);
    reinterpret_cast<std::vector<std::vector<char>>*>(resources)->push_back(std::move(copy));
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: version_info FILE.exe\n", stderr);
        return 2;
    }
    const HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    std::vector<std::vector<char>> resources;
    if (module != nullptr) {
        EnumResourceLanguagesW(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(VS_VERSION_INFO),
                               AddResource, reinterpret_cast<LONG_PTR>(&resources));
    }
    if (resources.empty()) {
        std::fprintf(stderr, "version_info: no version information (error %lu)\n", GetLastError());
        return 1;
    }
    std::string out;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(resources[0].data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
        length >= sizeof *fixed) {
        out += "file " + Quad(fixed->dwFileVersionMS, fixed->dwFileVersionLS) + '\n';
        out += "product " + Quad(fixed->dwProductVersionMS, fixed->dwProductVersionLS) + '\n';
    }
    struct Translation {
        WORD language;
        WORD code_page;
    };
    // Each language's texts once, from whichever resource holds them.
    std::set<std::string> printed;
    for (std::vector<char>& resource : resources) {
        Translation* translations = nullptr;
        if (!VerQueryValueW(resource.data(), L"\\VarFileInfo\\Translation",
                            reinterpret_cast<void**>(&translations), &length)) {
            continue;
        }
        for (UINT i = 0; i < length / sizeof(Translation); ++i) {
            wchar_t block[16];
            swprintf(block, 16, L"%04x%04x", translations[i].language, translations[i].code_page);
            char language[8];
            std::snprintf(language, sizeof language, "%04x", translations[i].language);
            for (const wchar_t* key : {L"FileDescription", L"FileVersion", L"ProductName",
                                       L"ProductVersion", L"LegalCopyright"}) {
                const std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L'\\' + key;
                wchar_t* value = nullptr;
                UINT chars = 0;
                if (!VerQueryValueW(resource.data(), path.c_str(), reinterpret_cast<void**>(&value),
                                    &chars) ||
                    value == nullptr) {
                    continue;
                }
                const std::string line =
                    std::string(language) + ' ' + Utf8(key) + ' ' + Utf8(value) + '\n';
                if (printed.insert(line.substr(0, line.find(' ', 5))).second) out += line;
            }
        }
    }
    // Line feeds alone, as the shell tests read it.
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
