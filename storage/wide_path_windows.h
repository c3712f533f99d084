// Paths between the UTF-8 of the shared code and the UTF-16 of the Win32 calls: every file call
// takes the wide path, so a folder such as C:\Users\Иван\Мои документы works whatever the
// system's code page.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vomb {

// UTF-8 to UTF-16, "/" turned into "\". Empty for text that is no UTF-8.
inline std::wstring WidePath(std::string_view path) {
    if (path.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                         static_cast<int>(path.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                        wide.data(), size);
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    return wide;
}

// UTF-16 to UTF-8, "\" turned into "/".
inline std::string Utf8Path(std::wstring_view path) {
    if (path.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), narrow.data(),
                        size, nullptr, nullptr);
    for (char& c : narrow) {
        if (c == '\\') c = '/';
    }
    return narrow;
}

}  // namespace vomb
