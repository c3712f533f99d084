// Holds a file open the way a backup, sync or scanning program does, so that the program under
// test meets it: opens FILE for reading, leaving others only SHARING, makes the file READY once
// the file is held, and lets go after MS milliseconds, or at once when the file RELEASE appears.
// Usage: file_holder FILE SHARING READY MS|RELEASE
//   SHARING: what others may do meanwhile: "none", or letters r (read), w (write), d (delete)
// Exit status 0 once it let go, 1 when the file could not be opened or an argument is wrong.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

bool Sharing(const std::wstring& text, DWORD& share) {
    share = 0;
    if (text == L"none") return true;
    for (const wchar_t letter : text) {
        switch (letter) {
            case L'r': share |= FILE_SHARE_READ; break;
            case L'w': share |= FILE_SHARE_WRITE; break;
            case L'd': share |= FILE_SHARE_DELETE; break;
            default: return false;
        }
    }
    return !text.empty();
}

bool Exists(const wchar_t* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    DWORD share = 0;
    if (argc != 5 || !Sharing(argv[2], share)) {
        std::fputs("usage: file_holder FILE none|[rwd] READY MS|RELEASE\n", stderr);
        return 1;
    }
    const HANDLE held = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "file_holder: cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    const HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "file_holder: cannot make READY (error %lu)\n", GetLastError());
        return 1;
    }
    CloseHandle(ready);

    wchar_t* end = nullptr;
    const unsigned long ms = std::wcstoul(argv[4], &end, 10);
    if (end != argv[4] && *end == L'\0') {
        Sleep(ms);
    } else {
        // The test makes RELEASE when the program has got where the holder must let go.
        while (!Exists(argv[4])) Sleep(10);
    }
    CloseHandle(held);
    return 0;
}
