#include <windows.h>

#include <cstdint>
#include <string>

#include "storage/data_file_io.h"
#include "storage/wide_path_windows.h"

namespace vomb {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Temporary names tried before concluding that the folder allows none.
constexpr int kTemporaryAttempts = 16;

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

// Makes the data file's missing folders, parents first: a per-user data folder appears at the
// first save. A failure shows in the open that follows.
void MakeFolderOf(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos || slash == 0 || path[slash - 1] == L':') return;
    const std::wstring folder = path.substr(0, slash);
    if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() != ERROR_PATH_NOT_FOUND) return;
    MakeFolderOf(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
}

enum class Outcome {
    kDone,
    kNoTemporary,  // the data file was not touched; the caller may still rewrite it in place
    kFailed,       // the new bytes could not be made durable; the old file must stay
};

// Writes `bytes` to a new file beside `target`, flushes it to the disk, and moves it over
// `target`. MoveFileExW rather than ReplaceFileW: some failures of ReplaceFileW leave the old
// file deleted and the new one under its temporary name, and the old file must never be lost.
Outcome ReplaceByMove(const std::wstring& target, Bytes bytes, DWORD old_attributes) {
    const std::size_t name_start = target.rfind(L'\\') + 1;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const std::wstring temporary = target.substr(0, name_start) + L"." +
                                       target.substr(name_start) + L"." +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(GetTickCount64() + static_cast<ULONGLONG>(attempt));
        Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return Outcome::kNoTemporary;
        }
        const bool durable = WriteFully(file.get(), bytes) && FlushFileBuffers(file.get());
        if (!file.Close() || !durable) {
            DeleteFileW(temporary.c_str());
            return Outcome::kFailed;
        }
        // The old file's hidden, system or archive marks go to the new one.
        if (old_attributes != INVALID_FILE_ATTRIBUTES) {
            SetFileAttributesW(temporary.c_str(), old_attributes);
        }
        // Without REPLACE_EXISTING when there was no file: one that appeared meanwhile was not
        // checked, and is left to its writer.
        const DWORD flags = MOVEFILE_WRITE_THROUGH |
                            (old_attributes != INVALID_FILE_ATTRIBUTES ? MOVEFILE_REPLACE_EXISTING : 0);
        if (MoveFileExW(temporary.c_str(), target.c_str(), flags)) return Outcome::kDone;
        DeleteFileW(temporary.c_str());
        return Outcome::kNoTemporary;
    }
    return Outcome::kNoTemporary;
}

}  // namespace

std::size_t ReadDataFile(const std::string& path, std::span<std::uint8_t> bytes) noexcept {
    try {
        const std::wstring wide = WidePath(path);
        if (wide.empty()) return 0;
        Handle file(OpenExisting(wide));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!file || !IsRegularFile(file.get(), info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return 0;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD got = 0;
            if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                          &got, nullptr) ||
                got == 0) {
                break;
            }
            done += got;
        }
        return done;
    } catch (...) {
        return 0;  // no memory for the wide path
    }
}

void WriteDataFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::wstring target = WidePath(path);
    if (target.empty()) return;  // no place for the file this run
    MakeFolderOf(target);

    Handle old(OpenExisting(target));
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD old_attributes = INVALID_FILE_ATTRIBUTES;
    if (old) {
        if (!IsRegularFile(old.get(), info) || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
            return;
        }
        old_attributes = info.dwFileAttributes;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return;  // read-only, denied, or held by a program that shares it with nobody
    }

    // A move would cut the other hard links off from the new content.
    if (!old || info.nNumberOfLinks <= 1) {
        switch (ReplaceByMove(target, bytes, old_attributes)) {
            case Outcome::kDone:
            case Outcome::kFailed:
                return;
            case Outcome::kNoTemporary:
                break;
        }
    }

    // The folder takes no new file, or the file cannot be moved over (another program holds it
    // without delete sharing): rewrite the data file itself. A write error can then leave it short.
    if (old) {
        LARGE_INTEGER start{};
        if (SetFilePointerEx(old.get(), start, nullptr, FILE_BEGIN) &&
            WriteFully(old.get(), bytes) && SetEndOfFile(old.get())) {
            FlushFileBuffers(old.get());
        }
        return;
    }
    Handle created(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (created) WriteFully(created.get(), bytes);
}

}  // namespace vomb
