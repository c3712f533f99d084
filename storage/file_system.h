// The system's file calls under a load and a save of the data file, one implementation per system
// (file_system_posix.cpp, file_system_windows.cpp). Each makes its calls and says how they went;
// what is tried first and what follows a failure is decided once, above them, in data_file_io.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// SystemPath, NativeHandle and kOpenFileBlocksRename, from file_system_types_posix.h or
// file_system_types_windows.h: the build picks the system's.
#include "storage/file_system_types.h"

namespace vomb::file_system {

using Bytes = std::span<const std::uint8_t>;

// The data file's path as the system's calls take it; empty when the system can name no such
// file (on Windows, text that is no UTF-8).
SystemPath ToSystemPath(const std::string& path);

// Makes the missing folders of the file at `path`, parents first, private to this user where the
// system has such a mode. A failure shows in the open that follows.
void MakeFolderOf(const SystemPath& path);

// Follows symbolic links at `path` to the file they finally name, which may not exist yet.
SystemPath ResolveLinks(SystemPath path);

// The same volume and index are the same file.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What a new file must take over from the one it replaces, as the system keeps it: owner, group
// and permission bits on POSIX, the attribute marks on Windows.
struct FileMarks {
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode_or_attributes = 0;
};

// An existing file as an open for reading and writing found it.
struct FileFacts {
    bool regular = false;    // a plain file on a disk: no folder, device, pipe or socket
    bool read_only = false;  // marked read-only though the open went through (Windows' mark)
    std::uint64_t links = 0;
    FileIdentity identity;
    FileMarks marks;
};

// The file at a path, opened for reading and writing with others free to do the same: that open
// is the test of "this user may replace it". Closed at the end of its life.
class ExistingFile {
  public:
    enum class State {
        kMissing,  // nothing at the path
        kRefused,  // something this user may not open for writing, or held by another program
        kFound,
    };

    // Opens and describes the file; never waits on a pipe or device in its place.
    static ExistingFile Open(const SystemPath& path) noexcept;

    ~ExistingFile() { Close(); }
    ExistingFile(ExistingFile&& other) noexcept
        : state_(other.state_), open_(other.open_), handle_(other.handle_), facts_(other.facts_) {
        other.open_ = false;
    }
    ExistingFile& operator=(ExistingFile&& other) noexcept {
        if (this != &other) {
            Close();
            state_ = other.state_;
            open_ = other.open_;
            handle_ = other.handle_;
            facts_ = other.facts_;
            other.open_ = false;
        }
        return *this;
    }
    ExistingFile(const ExistingFile&) = delete;
    ExistingFile& operator=(const ExistingFile&) = delete;

    // What the open found; stays after Close().
    State state() const noexcept { return state_; }
    bool is_open() const noexcept { return open_; }
    // Meaningful once found, and kept after Close().
    const FileFacts& facts() const noexcept { return facts_; }

    // Reads up to bytes.size() bytes from the start and gives how many arrived.
    std::size_t Read(std::span<std::uint8_t> bytes) noexcept;
    // Makes `bytes` the whole file, in this same file. A write error can leave it short.
    void RewriteInPlace(Bytes bytes) noexcept;
    // The name under which the open file lives, past links its path went by that ResolveLinks
    // could not see; empty when the system tells nothing more.
    SystemPath FinalPath() const;
    // Lets go of the file; its state and facts stay.
    void Close() noexcept;

  private:
    explicit ExistingFile(State state) noexcept : state_(state) {}

    State state_;
    bool open_ = false;
    NativeHandle handle_{};
    FileFacts facts_;
};

// How a replacement through a temporary file went.
enum class Replacement {
    kDone,
    kNoTemporary,  // the data file was not touched; it may still be rewritten in place
    kFailed,       // the new bytes could not be made durable; the old file must stay
};

// Writes `bytes` to a new file beside `target`, gives it the marks of the file it replaces (`old`,
// or null where there is none), flushes it to the disk and renames it over `target`; a temporary
// that does not become the data file is removed again. Where the new file cannot take the old
// one's owner, or the folder takes no new file, or the rename is refused: kNoTemporary. Without
// `old`, a file that appeared at `target` meanwhile is never replaced.
Replacement ReplaceThroughTemporary(const SystemPath& target, Bytes bytes, const FileMarks* old);

// Creates the file at `target` with `bytes`; a file already there, even one that appeared since it
// was looked for, is left to its writer.
void CreateNew(const SystemPath& target, Bytes bytes) noexcept;

}  // namespace vomb::file_system
