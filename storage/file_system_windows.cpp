#include <windows.h>
#include <aclapi.h>
#include <winioctl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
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

// The marks of the old file that a new one can take: hidden, system, archive and the like. Not
// offline (the system's own mark of a file whose data is elsewhere) nor temporary (a hint for the
// cache, which a file that must survive never wants).
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Another program holds the file, or a range of it, for now.
bool IsPassing(DWORD error) noexcept {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// No new file can be made or take the old one's place, though the old one may still be written:
// a folder closed to new files, a full disk, a name so long that no temporary name fits beside it.
bool LeavesOnlyTheOldPlace(DWORD error) noexcept {
    return error == ERROR_ACCESS_DENIED || error == ERROR_DISK_FULL ||
           error == ERROR_HANDLE_DISK_FULL || error == ERROR_FILE_EXISTS ||
           error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_INVALID_NAME;
}

// What a failed step of a replacement means for the save.
Replacement Because(DWORD error) noexcept {
    if (IsPassing(error)) return Replacement::kBusy;
    if (LeavesOnlyTheOldPlace(error)) return Replacement::kInPlace;
    return Replacement::kFailed;
}

// The state of a failed open: what cannot be told is a failure, so that a file that may be there
// is kept.
ExistingFile::State StateAfterFailedOpen(DWORD error) noexcept {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ExistingFile::State::kMissing;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_INVALID_NAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_CANT_ACCESS_FILE:
            return ExistingFile::State::kRefused;
        default:
            return IsPassing(error) ? ExistingFile::State::kBusy : ExistingFile::State::kFailed;
    }
}

// A file's access list as it decides who may do what: whether it takes entries from its folder,
// and its entries in order. Nothing when the system would not tell.
std::optional<std::vector<BYTE>> AccessListOf(HANDLE handle) noexcept {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::optional<std::vector<BYTE>> entries;
    try {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        if (GetSecurityDescriptorControl(descriptor, &control, &revision)) {
            // No list at all (everyone may do anything) differs from an empty one (nobody may).
            entries.emplace(1, static_cast<BYTE>(((control & SE_DACL_PROTECTED) != 0 ? 1 : 0) |
                                                 (list == nullptr ? 2 : 0)));
            for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
                void* entry = nullptr;
                if (!GetAce(list, i, &entry)) {
                    entries.reset();
                    break;
                }
                const BYTE* bytes = static_cast<const BYTE*>(entry);
                entries->insert(entries->end(), bytes,
                                bytes + static_cast<const ACE_HEADER*>(entry)->AceSize);
            }
        }
    } catch (...) {
        entries.reset();  // no memory: unknown
    }
    LocalFree(descriptor);
    return entries;
}

// Whether the new file `temporary` got the same access list as the file at `target`: one the
// owner set on the file itself (or a folder's list that changed since) would be lost by the rename.
// Compared with what the new file really got, since that is what the system gives a new file
// there (Windows from the folder's inheritable entries, Wine from the Unix mode).
bool GotTheSameAccessList(const std::wstring& target, HANDLE temporary) noexcept {
    Handle old(CreateFileW(target.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!old) return false;  // unknown: in place keeps whatever it is
    const std::optional<std::vector<BYTE>> before = AccessListOf(old.get());
    const std::optional<std::vector<BYTE>> after = AccessListOf(temporary);
    return before && after && *before == *after;
}

// Whether `name` is one of the temporaries that start with `prefix`: ".NAME.process-tick".
bool IsTemporaryName(const std::wstring& name, const std::wstring& prefix) noexcept {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::wstring rest = name.substr(prefix.size());
    const std::size_t dash = rest.find(L'-');
    const auto digits = [](const std::wstring& text) {
        return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos;
    };
    return dash != std::wstring::npos && digits(rest.substr(0, dash)) &&
           digits(rest.substr(dash + 1));
}

// Whether the file at `path` belongs to the user this program runs as.
bool OwnedByMe(const std::wstring& path) noexcept {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    bool mine = false;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
        DWORD size = 0;
        if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
            mine = EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, owner) != 0;
        }
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return mine;
}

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
    if (handle == INVALID_HANDLE_VALUE) return ExistingFile(StateAfterFailedOpen(GetLastError()));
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
    file.facts_.marks.created = static_cast<std::int64_t>(
        (std::uint64_t{info.ftCreationTime.dwHighDateTime} << 32) |
        info.ftCreationTime.dwLowDateTime);
    // An access list of its own shows against the new file's, in ReplaceThroughTemporary.
    file.facts_.keeps_itself = (info.dwFileAttributes & FILE_ATTRIBUTE_ENCRYPTED) != 0;
    return file;
}

void ExistingFile::Close() noexcept {
    if (open_) CloseHandle(handle_);
    open_ = false;
}

ExistingFile::ReadAnswer ExistingFile::Read(std::span<std::uint8_t> bytes) noexcept {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(handle_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                      nullptr)) {
            // Another program's lock on a range of the file (LockFileEx).
            return {IsPassing(GetLastError()) ? ReadAnswer::Status::kBusy
                                              : ReadAnswer::Status::kFailed,
                    done};
        }
        if (got == 0) break;
        done += got;
    }
    return {ReadAnswer::Status::kRead, done};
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
        const std::wstring temporary =
            target.substr(0, name_start) + L"." + target.substr(name_start) + L"." +
            std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64() + static_cast<ULONGLONG>(attempt));
        // Shared with nobody while it lives: a later save that can delete it knows its save is
        // gone.
        Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE | READ_CONTROL, 0,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS) continue;
            // Wine answers a name too long for the file system with "not found": no new file
            // fits beside the old one, as in a folder that takes none.
            return error == ERROR_FILE_NOT_FOUND ? Replacement::kInPlace : Because(error);
        }
        // Whatever goes wrong from here, the temporary goes with it.
        const auto give_up = [&](DWORD error) {
            file.Close();
            DeleteFileW(temporary.c_str());
            return Because(error);
        };
        if (old != nullptr && !GotTheSameAccessList(target, file.get())) {
            file.Close();
            DeleteFileW(temporary.c_str());
            return Replacement::kInPlace;
        }
        if (!WriteFully(file.get(), bytes) || !FlushFileBuffers(file.get())) {
            return give_up(GetLastError());
        }
        if (old != nullptr) {
            FILE_BASIC_INFO basic{};  // times of 0 stay as they are
            basic.CreationTime.QuadPart = old->created;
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
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        // A holder that lets others write but not delete answers "access denied" to a rename.
        return error == ERROR_ACCESS_DENIED ? Replacement::kBusy : Because(error);
    }
    return Replacement::kInPlace;
}

void CreateNew(const SystemPath& target, Bytes bytes) noexcept {
    Handle created(CreateFileW(target.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!created) return;
    if (!WriteFully(created.get(), bytes) || !FlushFileBuffers(created.get())) {
        // A short file would be loaded as nothing and block no later save; none is clearer.
        created.Close();
        DeleteFileW(target.c_str());
    }
}

void RemoveLeftTemporaries(const SystemPath& target) noexcept {
    try {
        const std::size_t name_start = target.rfind(L'\\') + 1;
        const std::wstring folder = target.substr(0, name_start);
        const std::wstring prefix = L"." + target.substr(name_start) + L".";
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        do {
            const std::wstring path = folder + found.cFileName;
            // A save under way holds its temporary shared with nobody, so that the delete fails.
            if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY |
                                           FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                IsTemporaryName(found.cFileName, prefix) && OwnedByMe(path)) {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    } catch (...) {
        // No memory for a name: the left files wait for a later save.
    }
}

}  // namespace vomb::file_system
