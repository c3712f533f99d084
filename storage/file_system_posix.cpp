#include "storage/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

namespace vomb::file_system {
namespace {

// Symbolic links followed before giving up, as the kernel's own limit for path lookup.
constexpr int kMaxLinkHops = 40;

// Temporary names tried before concluding that the folder allows none.
constexpr int kTemporaryAttempts = 16;

// A temporary is ".NAME." and six letters of this alphabet.
constexpr std::string_view kNameLetters = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t kNameLetterCount = 6;

// Another program holds the file for now: a lease (with O_NONBLOCK), or a busy device.
bool IsPassing(int error) noexcept {
    return error == EWOULDBLOCK || error == EAGAIN || error == EBUSY;
}

// No new file can be made or take the old one's place, though the old one may still be written:
// a closed or sticky folder, an owner this user cannot give, a full disk or quota, a name so long
// that no temporary name fits beside it.
bool LeavesOnlyTheOldPlace(int error) noexcept {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC ||
           error == EDQUOT || error == EEXIST || error == ENAMETOOLONG;
}

// What a failed step of a replacement means for the save.
Replacement Because(int error) noexcept {
    if (IsPassing(error)) return Replacement::kBusy;
    if (LeavesOnlyTheOldPlace(error)) return Replacement::kInPlace;
    return Replacement::kFailed;
}

// Closes the descriptor on every way out.
class Fd {
  public:
    explicit Fd(int fd) noexcept : fd_(fd) {}
    // Like every close here, never retried after EINTR: Linux has released the descriptor by
    // then, and a second close could hit one that another thread has just opened.
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

  private:
    int fd_;
};

int Open(const std::string& path, int flags, mode_t mode = 0) noexcept {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads until `size` bytes, the end of the file or an error.
ExistingFile::ReadAnswer ReadFully(int fd, std::uint8_t* data, std::size_t size) noexcept {
    using Status = ExistingFile::ReadAnswer::Status;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A lock that the system enforces answers a read without waiting with EAGAIN.
        if (n < 0) return {IsPassing(errno) ? Status::kBusy : Status::kFailed, done};
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return {Status::kRead, done};
}

// Writes `bytes` from the start of the file; gives 0, or the error that stopped it. A write that
// takes nothing is a full disk.
int WriteFully(int fd, const Bytes& bytes) noexcept {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Flushes the file's data to the disk; gives 0 or the error.
int Sync(int fd) noexcept {
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The folder part of `target`, with its closing "/"; "./" for a bare name.
std::string FolderOf(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? "./" : target.substr(0, slash + 1);
}

// ".NAME.", the start of every temporary of `target`.
std::string TemporaryPrefix(const std::string& target) {
    std::string prefix = ".";
    prefix.append(target, target.rfind('/') + 1);
    prefix += '.';
    return prefix;
}

// Different enough on every call, and across processes, that O_EXCL rarely has to retry.
std::uint64_t NextNameSeed() noexcept {
    static std::uint64_t state = [] {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<std::uint64_t>(now.tv_nsec) ^
               (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
               (static_cast<std::uint64_t>(::getpid()) << 20);
    }();
    // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// A new file beside the data file, removed again unless Commit() said it became the data file.
// It is locked while it lives, so that a later save can tell one whose save was killed (and whose
// lock went with its process) from one that a save under way is still writing.
class Temporary {
  public:
    // Creates ".NAME.xxxxxx" in the folder of `target`. Created like a fresh data file
    // (0666 less the umask), so a first save gets the same bits as a plain create would give.
    explicit Temporary(const std::string& target) {
        const std::string start = FolderOf(target) + TemporaryPrefix(target);
        for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
            std::string path = start;
            std::uint64_t seed = NextNameSeed();
            for (std::size_t i = 0; i < kNameLetterCount; ++i, seed >>= 5) {
                path += kNameLetters[seed & 31];
            }
            const int fd = Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
            if (fd >= 0) {
                fd_ = fd;
                path_ = std::move(path);
                // Best effort: where locks are not kept (some network file systems), a left
                // temporary is only found by a later save when its own save is long gone.
                ::flock(fd_, LOCK_EX | LOCK_NB);
                return;
            }
            error_ = errno;
            if (error_ != EEXIST) return;
        }
    }
    ~Temporary() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    explicit operator bool() const noexcept { return fd_ >= 0; }
    int fd() const noexcept { return fd_; }
    const std::string& path() const noexcept { return path_; }
    // Why it could not be made.
    int error() const noexcept { return error_; }

    void Commit() noexcept { path_.clear(); }

  private:
    int fd_ = -1;
    int error_ = 0;
    std::string path_;
};

// Flushes the folder so that the rename itself survives a power cut. Best effort: the data file
// is whole either way, only perhaps the old one.
void SyncFolderOf(const std::string& target) {
    Fd fd(Open(FolderOf(target), O_RDONLY | O_DIRECTORY));
    if (fd) ::fsync(fd.get());
}

// Whether `name` is one of the temporaries that start with `prefix`.
bool IsTemporaryName(std::string_view name, std::string_view prefix) noexcept {
    return name.size() == prefix.size() + kNameLetterCount && name.starts_with(prefix) &&
           name.find_first_not_of(kNameLetters, prefix.size()) == std::string_view::npos;
}

// The state of a failed open: only a missing file is missing, only a refusal of this user is a
// refusal; what cannot be told is a failure, so that a file that may be there is kept.
ExistingFile::State StateAfterFailedOpen(int error) noexcept {
    switch (error) {
        case ENOENT:
            return ExistingFile::State::kMissing;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EISDIR:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
        case EOVERFLOW:
        case EOPNOTSUPP:
            return ExistingFile::State::kRefused;
        default:
            return IsPassing(error) ? ExistingFile::State::kBusy : ExistingFile::State::kFailed;
    }
}

}  // namespace

SystemPath ToSystemPath(const std::string& path) {
    return path;
}

// Private to this user: a per-user data folder appears at the first save.
void MakeFolderOf(const SystemPath& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) == 0 || errno != ENOENT) return;
    MakeFolderOf(folder);
    ::mkdir(folder.c_str(), 0700);
}

// Follows symbolic links at the end of `path` to the file they finally name, which may not exist
// yet: a save must replace that file and leave the links as they are. Stops where lstat fails and
// leaves the open that follows to fail for the same reason.
SystemPath ResolveLinks(SystemPath path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> target(PATH_MAX);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
        const std::string_view link(target.data(), static_cast<std::size_t>(n));
        if (link.front() == '/') {
            path.assign(link);
        } else {
            // A relative link is relative to the folder that holds it.
            path.erase(path.rfind('/') + 1);
            path.append(link);
        }
    }
    return path;
}

ExistingFile ExistingFile::Open(const SystemPath& path) noexcept {
    // O_NONBLOCK: a FIFO or device in the file's place must not stall; it is refused by its type.
    // O_NONBLOCK also makes a file under another program's lease answer EWOULDBLOCK at once.
    const int fd = file_system::Open(path, O_RDWR | O_NONBLOCK);
    if (fd < 0) return ExistingFile(StateAfterFailedOpen(errno));
    ExistingFile file(State::kFound);
    file.open_ = true;
    file.handle_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return file;
    // The open for writing was the whole test of the permission bits, which root passes.
    file.facts_.regular = S_ISREG(st.st_mode);
    file.facts_.links = static_cast<std::uint64_t>(st.st_nlink);
    file.facts_.identity = {static_cast<std::uint64_t>(st.st_dev),
                            static_cast<std::uint64_t>(st.st_ino)};
    file.facts_.marks = {st.st_uid, st.st_gid, st.st_mode};
    // fchmod gives a new file the permission bits, but not the further entries of an access list.
    file.facts_.keeps_itself = ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0;
    return file;
}

void ExistingFile::Close() noexcept {
    if (open_) ::close(handle_);
    open_ = false;
}

ExistingFile::ReadAnswer ExistingFile::Read(std::span<std::uint8_t> bytes) noexcept {
    return ReadFully(handle_, bytes.data(), bytes.size());
}

void ExistingFile::RewriteInPlace(Bytes bytes) noexcept {
    if (WriteFully(handle_, bytes) != 0) return;
    // A file that cannot be cut keeps its old tail behind the new bytes, which a load never reads.
    [[maybe_unused]] const int cut = ::ftruncate(handle_, static_cast<off_t>(bytes.size()));
    ::fsync(handle_);
}

// ResolveLinks has followed every link the path went by.
SystemPath ExistingFile::FinalPath() const {
    return {};
}

Replacement ReplaceThroughTemporary(const SystemPath& target, Bytes bytes, const FileMarks* old) {
    Temporary temporary(target);
    if (!temporary) return Because(temporary.error());
    if (old != nullptr) {
        // The file must not change hands: where this user cannot give the new file the old one's
        // owner, the old file is rewritten in place instead.
        struct stat mine {};
        if (::fstat(temporary.fd(), &mine) != 0) return Replacement::kFailed;
        if ((mine.st_uid != old->owner || mine.st_gid != old->group) &&
            ::fchown(temporary.fd(), old->owner, old->group) != 0) {
            return Because(errno);
        }
        if (::fchmod(temporary.fd(), old->mode_or_attributes & 07777) != 0) return Because(errno);
    }
    if (const int error = WriteFully(temporary.fd(), bytes); error != 0) return Because(error);
    if (const int error = Sync(temporary.fd()); error != 0) return Because(error);
    // Still open and locked across the rename, so that no other save takes it for a left one.
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return Because(errno);
    temporary.Commit();
    SyncFolderOf(target);
    return Replacement::kDone;
}

void CreateNew(const SystemPath& target, Bytes bytes) noexcept {
    // O_EXCL and O_NOFOLLOW: whatever appeared at the name meanwhile was not checked.
    Fd created(Open(target, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
    if (!created) return;
    if (WriteFully(created.get(), bytes) != 0 || Sync(created.get()) != 0) {
        // A short file would be loaded as nothing and block no later save; none is clearer.
        ::unlink(target.c_str());
        return;
    }
    SyncFolderOf(target);
}

void RemoveLeftTemporaries(const SystemPath& target) noexcept {
    try {
        const std::string prefix = TemporaryPrefix(target);
        Fd folder(Open(FolderOf(target), O_RDONLY | O_DIRECTORY));
        if (!folder) return;
        // The listing takes its own descriptor, so that `folder` stays for the calls below.
        DIR* listing = ::fdopendir(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
        if (listing == nullptr) return;
        const uid_t me = ::geteuid();
        while (const dirent* entry = ::readdir(listing)) {
            if (!IsTemporaryName(entry->d_name, prefix)) continue;
            Fd file(::openat(folder.get(), entry->d_name,
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
            struct stat st {};
            if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) {
                continue;
            }
            // A save under way holds its lock; a killed one's went with its process.
            if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
                ::unlinkat(folder.get(), entry->d_name, 0);
            }
        }
        ::closedir(listing);
    } catch (...) {
        // No memory for a name: the left files wait for a later save.
    }
}

}  // namespace vomb::file_system
