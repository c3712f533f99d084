#include <windows.h>
#include <winioctl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "storage/file_system.h"
#include "storage/wide_path_windows.h"

namespace vomb::file_system {
namespace {

// Temporary names tried before concluding that the folder allows none.
constexpr int kTemporaryAttempts = 16;

// Symbolic links followed before giving up, as Windows' own limit for one path.
constexpr int kMaxLinkHops = 63;

// The rename by handle that replaces a file other programs hold open with delete sharing (Windows
// 10 1607 on, on NTFS). mingw-w64 declares the class only for a later _WIN32_WINNT than its
// default; the value is fixed by the system's interface.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Other programs (a backup tool, an editor) may hold the file open; they must not keep this one
// from reading or replacing it, nor it them.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Closes the handle on every way out.
class Handle {
  public:
    explicit Handle(HANDLE handle) noexcept : handle_(handle) {}
    ~Handle() {
        if (*this) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes now and tells whether that worked.
    bool Close() noexcept {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

  private:
    HANDLE handle_;
};

// Opens an existing data file for reading and writing: the test of "this user may replace it".
// A read-only file fails here, as does one that another program holds without sharing.
HANDLE OpenExisting(const std::wstring& path) noexcept {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A plain file on a disk: no folder, device, pipe or console in the data file's place.
bool IsRegularFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) noexcept {
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The head of a symbolic link's reparse data, as the file system gives it; the names follow it.
struct SymbolicLinkData {
    DWORD tag;
    WORD data_length;
    WORD reserved;
    WORD substitute_offset;
    WORD substitute_length;
    WORD print_offset;
    WORD print_length;
    ULONG flags;
};

// Where the symbolic link at `path` leads, or nothing when `path` is no symbolic link.
std::wstring ReadLink(const std::wstring& path) {
    Handle link(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!link ||
        !GetFileInformationByHandleEx(link.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
        tag.ReparseTag != IO_REPARSE_TAG_SYMLINK) {
        return {};
    }
    std::vector<BYTE> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    if (!DeviceIoControl(link.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                         static_cast<DWORD>(buffer.size()), &size, nullptr) ||
        size < sizeof(SymbolicLinkData)) {
        return {};
    }
    SymbolicLinkData head{};
    std::memcpy(&head, buffer.data(), sizeof head);
    const std::size_t start = sizeof head + head.substitute_offset;
    if (head.tag != IO_REPARSE_TAG_SYMLINK || start + head.substitute_length > size) return {};
    std::wstring name(head.substitute_length / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), buffer.data() + start, name.size() * sizeof(wchar_t));
    if (name.empty()) return {};

    if ((head.flags & SYMLINK_FLAG_RELATIVE) != 0) {
        // Relative to the folder that holds the link; one from the root keeps the link's drive.
        if (name.front() == L'\\') {
            return path.size() > 2 && path[1] == L':' ? path.substr(0, 2) + name : std::wstring{};
        }
        return path.substr(0, path.rfind(L'\\') + 1) + name;
    }
    // An absolute link holds a system name: \??\C:\... for a drive, \??\UNC\... for a share.
    if (name.starts_with(L"\\??\\UNC\\")) return L"\\" + name.substr(7);
    if (name.starts_with(L"\\??\\")) return name.substr(4);
    return L"\\\\?\\GLOBALROOT" + name;
}

bool WriteFully(HANDLE handle, Bytes bytes) noexcept {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// Renames the open temporary `file` to `target` by its handle, with POSIX semantics: the name
// passes to the new file even while other programs hold the old one open with delete sharing.
// `replace`: whether a file at `target` may be replaced.
bool RenameByHandle(HANDLE file, const std::wstring& target, bool replace) {
    FILE_RENAME_INFO head{};
    head.Flags =
        FILE_RENAME_FLAG_POSIX_SEMANTICS | (replace ? FILE_RENAME_FLAG_REPLACE_IF_EXISTS : 0);
    head.FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    // The name runs on past the end of the structure, with its closing null.
    std::vector<BYTE> info(offsetof(FILE_RENAME_INFO, FileName) +
                           (target.size() + 1) * sizeof(wchar_t));
    std::memcpy(info.data(), &head, offsetof(FILE_RENAME_INFO, FileName));
    std::memcpy(info.data() + offsetof(FILE_RENAME_INFO, FileName), target.c_str(),
                (target.size() + 1) * sizeof(wchar_t));
    return SetFileInformationByHandle(file, kFileRenameInfoEx, info.data(),
                                      static_cast<DWORD>(info.size())) != 0;
}

// The marks of the old file that a new one can take: hidden, system, archive and the like.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                     FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;

}  // namespace

SystemPath ToSystemPath(const std::string& path) {
    return WidePath(path);
}

void MakeFolderOf(const SystemPath& path) {
    const std::size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos || slash == 0 || path[slash - 1] == L':') return;
    const std::wstring folder = path.substr(0, slash);
    if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() != ERROR_PATH_NOT_FOUND) return;
    MakeFolderOf(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
}

SystemPath ResolveLinks(SystemPath path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::wstring next = ReadLink(path);
        if (next.empty()) return path;
        path = std::move(next);
    }
    return path;
}

ExistingFile ExistingFile::Open(const SystemPath& path) noexcept {
    const HANDLE handle = OpenExisting(path);
    if (handle == INVALID_HANDLE_VALUE) {
        return ExistingFile(GetLastError() == ERROR_FILE_NOT_FOUND ? State::kMissing
                                                                   : State::kRefused);
    }
    ExistingFile file(State::kFound);
    file.open_ = true;
    file.handle_ = handle;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsRegularFile(handle, info)) return file;
    file.facts_.regular = true;
    // The open for writing passes a read-only file where the user may change its marks.
    file.facts_.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    file.facts_.links = info.nNumberOfLinks;
    file.facts_.identity = {info.dwVolumeSerialNumber,
                            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    file.facts_.marks.mode_or_attributes = info.dwFileAttributes;
    return file;
}

void ExistingFile::Close() noexcept {
    if (open_) CloseHandle(handle_);
    open_ = false;
}

std::size_t ExistingFile::Read(std::span<std::uint8_t> bytes) noexcept {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(handle_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                      nullptr) ||
            got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

// From the start, then cut behind the new end.
void ExistingFile::RewriteInPlace(Bytes bytes) noexcept {
    LARGE_INTEGER start{};
    if (SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) && WriteFully(handle_, bytes) &&
        SetEndOfFile(handle_)) {
        FlushFileBuffers(handle_);
    }
}

// Under Wine, a Unix link in the path shows only here, having shown no reparse data.
SystemPath ExistingFile::FinalPath() const {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            GetFinalPathNameByHandleW(handle_, name.data(), static_cast<DWORD>(name.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0) return {};
        if (size < name.size()) {
            name.resize(size);
            return name;
        }
        name.resize(size);  // the size with the closing null
    }
}

// No handle of this program may hold `target` open. Never ReplaceFileW: some of its failures leave
// the old file deleted and the new one under its temporary name, and the old file must never be
// lost.
Replacement ReplaceThroughTemporary(const SystemPath& target, Bytes bytes, const FileMarks* old) {
    const bool replace = old != nullptr;
    const std::size_t name_start = target.rfind(L'\\') + 1;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const std::wstring temporary = target.substr(0, name_start) + L"." +
                                       target.substr(name_start) + L"." +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(GetTickCount64() + static_cast<ULONGLONG>(attempt));
        Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return Replacement::kNoTemporary;
        }
        if (!WriteFully(file.get(), bytes) || !FlushFileBuffers(file.get())) {
            file.Close();
            DeleteFileW(temporary.c_str());
            return Replacement::kFailed;
        }
        if (old != nullptr && (old->mode_or_attributes & kCarriedAttributes) != 0) {
            FILE_BASIC_INFO basic{};  // times of 0 stay as they are
            basic.FileAttributes = old->mode_or_attributes & kCarriedAttributes;
            SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
        }
        if (RenameByHandle(file.get(), target, replace)) {
            // On NTFS this also puts the rename's journal entry on the disk.
            FlushFileBuffers(file.get());
            return Replacement::kDone;
        }
        // Older systems and other file systems (FAT, many network shares) refuse the rename by
        // handle; the older call does the same where the old file is not held open. Without
        // REPLACE_EXISTING when there was no file: one that appeared meanwhile was not checked,
        // and is left to its writer.
        if (!file.Close()) {
            DeleteFileW(temporary.c_str());
            return Replacement::kFailed;
        }
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (MoveFileExW(temporary.c_str(), target.c_str(), flags)) return Replacement::kDone;
        DeleteFileW(temporary.c_str());
        return Replacement::kNoTemporary;
    }
    return Replacement::kNoTemporary;
}

void CreateNew(const SystemPath& target, Bytes bytes) noexcept {
    Handle created(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (created) WriteFully(created.get(), bytes);
}

}  // namespace vomb::file_system
