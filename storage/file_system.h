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
// and permission bits on POSIX; the attribute marks and the creation time on Windows.
struct FileMarks {
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode_or_attributes = 0;
    std::int64_t created = 0;  // Windows' creation time; 0 where the system keeps none
};

// An existing file as an open for reading and writing found it.
struct FileFacts {
    bool regular = false;    // a plain file on a disk: no folder, device, pipe or socket
    bool read_only = false;  // marked read-only though the open went through (Windows' mark)
    // Its owner gave it what no new file can be given here: an access list of its own on POSIX,
    // encryption on Windows. Such a file is rewritten in place, as one with other hard links is.
    // (On Windows an access list shows against the new file's: see Replacement::kInPlace.)
    bool keeps_itself = false;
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
        kRefused,  // something this user may not open for writing
        kBusy,     // held by another program that shares it with nobody, or locked: for now
        kFailed,   // the open failed for another reason (an I/O error, no descriptor left)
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

    // How a read went: the bytes that arrived (what arrived before a failure stays in `bytes`),
    // or that another program holds a lock on them for now, or that the read failed.
    struct ReadAnswer {
        enum class Status { kRead, kBusy, kFailed };
        Status status = Status::kRead;
        std::size_t count = 0;
    };
    // Reads up to bytes.size() bytes from the start.
    ReadAnswer Read(std::span<std::uint8_t> bytes) noexcept;
    // Makes `bytes` the whole file, in this same file: writes them over the old bytes from the
    // start, cuts a longer file behind them, then flushes. Nothing is cut first, so a failure
    // leaves the old bytes wherever the new ones did not arrive.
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

// How a replacement through a temporary file went. In every case but kDone the data file was not
// touched and no temporary file is left.
enum class Replacement {
    kDone,
    kBusy,     // another program holds the data file or its folder for now: worth a later try
    kInPlace,  // no new file can take its place here: the folder takes no new file, the disk is
               // full, the new file cannot get the old one's owner (on Windows: the old one's
               // access list), or the rename is refused
    kFailed,   // anything else (an I/O error, no descriptor left): the old file must stay
};

// Writes `bytes` to a new file beside `target`, gives it the marks of the file it replaces (`old`,
// or null where there is none), flushes it to the disk and renames it over `target`. Without
// `old`, a file that appeared at `target` meanwhile is never replaced.
Replacement ReplaceThroughTemporary(const SystemPath& target, Bytes bytes, const FileMarks* old);

// Creates the file at `target` with `bytes` and flushes it; a file already there, even one that
// appeared since it was looked for, is left to its writer. A file that could not be written whole
// is removed again.
void CreateNew(const SystemPath& target, Bytes bytes) noexcept;

// Removes the temporary files that earlier saves of `target` left in its folder when they were
// ended midway (killed, or cut off by the end of a session): only files of the temporaries' own
// name pattern, owned by this user, and not held by a save under way.
void RemoveLeftTemporaries(const SystemPath& target) noexcept;

}  // namespace vomb::file_system
