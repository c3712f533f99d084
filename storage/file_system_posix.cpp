#include "storage/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// Reads until `size` bytes, the end of the file or an error, and gives how many arrived.
std::size_t ReadFully(int fd, std::uint8_t* data, std::size_t size) noexcept {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool WriteFully(int fd, const Bytes& bytes) noexcept {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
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
class Temporary {
  public:
    // Creates ".NAME.xxxxxx" in the folder of `target`. Created like a fresh data file
    // (0666 less the umask), so a first save gets the same bits as a plain create would give.
    explicit Temporary(const std::string& target) {
        const std::size_t name_start = target.rfind('/') + 1;
        for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
            std::string path = target.substr(0, name_start) + "." + target.substr(name_start) + ".";
            std::uint64_t seed = NextNameSeed();
            for (int i = 0; i < 6; ++i, seed >>= 5) {
                path += "abcdefghijklmnopqrstuvwxyz234567"[seed & 31];
            }
            const int fd = Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
            if (fd >= 0) {
                fd_ = fd;
                path_ = std::move(path);
                return;
            }
            if (errno != EEXIST) return;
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

    // Closes now and tells whether that worked: some file systems report a failed write only here.
    bool Close() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void Commit() noexcept { path_.clear(); }

  private:
    int fd_ = -1;
    std::string path_;
};

// Flushes the folder so that the rename itself survives a power cut. Best effort: the data file
// is whole either way, only perhaps the old one.
void SyncFolderOf(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    Fd fd(Open(folder, O_RDONLY | O_DIRECTORY));
    if (fd) ::fsync(fd.get());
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
    const int fd = file_system::Open(path, O_RDWR | O_NONBLOCK);
    if (fd < 0) return ExistingFile(errno == ENOENT ? State::kMissing : State::kRefused);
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
    return file;
}

void ExistingFile::Close() noexcept {
    if (open_) ::close(handle_);
    open_ = false;
}

std::size_t ExistingFile::Read(std::span<std::uint8_t> bytes) noexcept {
    return ReadFully(handle_, bytes.data(), bytes.size());
}

// Cut first, as a plain save would.
void ExistingFile::RewriteInPlace(Bytes bytes) noexcept {
    if (::ftruncate(handle_, 0) == 0) WriteFully(handle_, bytes);
}

// ResolveLinks has followed every link the path went by.
SystemPath ExistingFile::FinalPath() const {
    return {};
}

Replacement ReplaceThroughTemporary(const SystemPath& target, Bytes bytes, const FileMarks* old) {
    Temporary temporary(target);
    if (!temporary) return Replacement::kNoTemporary;
    if (old != nullptr) {
        // The file must not change hands: where this user cannot give the new file the old one's
        // owner, the old file is rewritten in place instead.
        struct stat mine {};
        if (::fstat(temporary.fd(), &mine) != 0) return Replacement::kNoTemporary;
        if ((mine.st_uid != old->owner || mine.st_gid != old->group) &&
            ::fchown(temporary.fd(), old->owner, old->group) != 0) {
            return Replacement::kNoTemporary;
        }
        if (::fchmod(temporary.fd(), old->mode_or_attributes & 07777) != 0) {
            return Replacement::kNoTemporary;
        }
    }
    if (!WriteFully(temporary.fd(), bytes) || ::fsync(temporary.fd()) != 0 || !temporary.Close()) {
        return Replacement::kFailed;
    }
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return Replacement::kNoTemporary;
    temporary.Commit();
    SyncFolderOf(target);
    return Replacement::kDone;
}

void CreateNew(const SystemPath& target, Bytes bytes) noexcept {
    // O_EXCL and O_NOFOLLOW: whatever appeared at the name meanwhile was not checked.
    Fd created(Open(target, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
    if (created) WriteFully(created.get(), bytes);
}

}  // namespace vomb::file_system
