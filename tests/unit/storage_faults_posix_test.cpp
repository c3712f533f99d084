// The save and the load with their system calls made to fail: each call of a save in turn, with
// each error that matters, a short write, or a kill just before or just after it; alone, and after
// a first fault that sends the save another way. The data file must always hold exactly its old or
// its new 96 bytes, and no temporary file may outlive its save (after a kill: the next save's).
//
// The calls are interposed in this test program itself: its definitions of open, write, rename and
// the rest take the place of the C library's for the storage code linked into it, and pass on to
// the library's own unless a fault is planned. Each case runs in a child process.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/data_file_io.h"
#include "storage/saved_inputs.h"
#include "storage_test_support.h"

namespace fs = std::filesystem;

namespace {

enum Call : std::size_t {
    kOpen,
    kOpenat,
    kWrite,
    kPwrite,
    kRead,
    kFsync,
    kRename,
    kClose,
    kFchmod,
    kFchown,
    kFtruncate,
    kFlock,
    kUnlink,
    kUnlinkat,
    kFgetxattr,
    kCallCount
};

constexpr std::array<const char*, kCallCount> kCallNames = {
    "open",  "openat", "write",  "pwrite",    "read",  "fsync",  "rename",   "close",
    "fchmod", "fchown", "ftruncate", "flock", "unlink", "unlinkat", "fgetxattr"};

enum class Kind {
    kError,       // fails with `error`
    kLasting,     // fails with `error` at this call and at every later one of its kind
    kShort,       // a write that takes half of what it was given
    kKillBefore,  // the process is killed as the call is made
    kKillAfter,   // the process is killed as the call returns
};

struct Fault {
    Call call = kCallCount;
    int nth = 0;  // counts the calls of its kind from 1, while the plan is armed
    Kind kind = Kind::kError;
    int error = 0;
    bool fired = false;
};

// What a child process does to its calls. Armed only around the storage call under test.
struct Plan {
    bool armed = false;
    std::array<int, kCallCount> count{};
    std::vector<Fault> faults;
};
Plan plan;

// What a call of `call` must do now: nothing (pass on), or the fault to act on.
Fault* FaultFor(Call call) {
    if (!plan.armed) return nullptr;
    const int n = ++plan.count[call];
    for (Fault& fault : plan.faults) {
        if (fault.call != call) continue;
        if (fault.nth == n || (fault.kind == Kind::kLasting && n > fault.nth)) {
            fault.fired = true;
            return &fault;
        }
    }
    return nullptr;
}

template <class Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The common path of every interposed call but the writes: a planned error, or a kill around the
// library's own call.
template <class Result, class Pass>
Result Through(Call call, Pass pass) {
    Fault* fault = FaultFor(call);
    if (fault == nullptr) return pass();
    switch (fault->kind) {
        case Kind::kError:
        case Kind::kLasting:
        case Kind::kShort:
            errno = fault->error;
            return static_cast<Result>(-1);
        case Kind::kKillBefore:
            ::raise(SIGKILL);
            break;
        case Kind::kKillAfter: {
            const Result result = pass();
            ::raise(SIGKILL);
            return result;
        }
    }
    return static_cast<Result>(-1);
}

// The writes also know a short write.
template <class Pass>
ssize_t Writing(Call call, std::size_t size, Pass pass) {
    Fault* fault = FaultFor(call);
    if (fault == nullptr) return pass(size);
    switch (fault->kind) {
        case Kind::kShort:
            return pass(size / 2);
        case Kind::kError:
        case Kind::kLasting:
            errno = fault->error;
            return -1;
        case Kind::kKillBefore:
            ::raise(SIGKILL);
            break;
        case Kind::kKillAfter: {
            const ssize_t result = pass(size);
            ::raise(SIGKILL);
            return result;
        }
    }
    return -1;
}

mode_t ModeOf(int flags, std::va_list& args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    std::va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    return Through<int>(kOpen, [&] { return real(path, flags, mode); });
}

int openat(int folder, const char* path, int flags, ...) {
    std::va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    return Through<int>(kOpenat, [&] { return real(folder, path, flags, mode); });
}

ssize_t write(int fd, const void* data, std::size_t size) {
    static const auto real = Real<ssize_t (*)(int, const void*, std::size_t)>("write");
    return Writing(kWrite, size, [&](std::size_t n) { return real(fd, data, n); });
}

ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    static const auto real = Real<ssize_t (*)(int, const void*, std::size_t, off_t)>("pwrite");
    return Writing(kPwrite, size, [&](std::size_t n) { return real(fd, data, n, offset); });
}

ssize_t read(int fd, void* data, std::size_t size) {
    static const auto real = Real<ssize_t (*)(int, void*, std::size_t)>("read");
    return Through<ssize_t>(kRead, [&] { return real(fd, data, size); });
}

int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    return Through<int>(kFsync, [&] { return real(fd); });
}

int rename(const char* from, const char* to) noexcept {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return Through<int>(kRename, [&] { return real(from, to); });
}

int close(int fd) {
    static const auto real = Real<int (*)(int)>("close");
    return Through<int>(kClose, [&] { return real(fd); });
}

int fchmod(int fd, mode_t mode) noexcept {
    static const auto real = Real<int (*)(int, mode_t)>("fchmod");
    return Through<int>(kFchmod, [&] { return real(fd, mode); });
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
    static const auto real = Real<int (*)(int, uid_t, gid_t)>("fchown");
    return Through<int>(kFchown, [&] { return real(fd, owner, group); });
}

int ftruncate(int fd, off_t length) noexcept {
    static const auto real = Real<int (*)(int, off_t)>("ftruncate");
    return Through<int>(kFtruncate, [&] { return real(fd, length); });
}

int flock(int fd, int operation) noexcept {
    static const auto real = Real<int (*)(int, int)>("flock");
    return Through<int>(kFlock, [&] { return real(fd, operation); });
}

int unlink(const char* path) noexcept {
    static const auto real = Real<int (*)(const char*)>("unlink");
    return Through<int>(kUnlink, [&] { return real(path); });
}

int unlinkat(int folder, const char* path, int flags) noexcept {
    static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
    return Through<int>(kUnlinkat, [&] { return real(folder, path, flags); });
}

ssize_t fgetxattr(int fd, const char* name, void* value, std::size_t size) noexcept {
    static const auto real = Real<ssize_t (*)(int, const char*, void*, std::size_t)>("fgetxattr");
    return Through<ssize_t>(kFgetxattr, [&] { return real(fd, name, value, size); });
}

}  // extern "C"

namespace vomb::storage_test {
namespace {

// The kinds of fault tried at each call, with the errors that send a save each of its ways: a
// passing conflict, no room for a new file, and a failure of the disk or of the process.
std::vector<Fault> FaultsAt(Call call, int nth) {
    std::vector<Fault> faults;
    for (const int error : {EIO, ENOSPC, EACCES, EPERM, EMFILE, EAGAIN, EINTR}) {
        faults.push_back({call, nth, Kind::kError, error});
    }
    if (call == kWrite || call == kPwrite) faults.push_back({call, nth, Kind::kShort});
    faults.push_back({call, nth, Kind::kKillBefore});
    faults.push_back({call, nth, Kind::kKillAfter});
    return faults;
}

std::string Describe(const std::vector<Fault>& faults) {
    std::string text;
    for (const Fault& fault : faults) {
        if (!text.empty()) text += ", then ";
        text += std::string(kCallNames[fault.call]) + " #" + std::to_string(fault.nth) + " ";
        switch (fault.kind) {
            case Kind::kError:
                text += std::strerror(fault.error);
                break;
            case Kind::kLasting:
                text += std::string(std::strerror(fault.error)) + " from then on";
                break;
            case Kind::kShort:
                text += "short write";
                break;
            case Kind::kKillBefore:
                text += "killed before";
                break;
            case Kind::kKillAfter:
                text += "killed after";
                break;
        }
    }
    return text;
}


// How a child's case ended.
enum class End { kDone, kNotReached, kKilled, kBroken };

class StorageFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // In memory where the system has such a folder: each case's flushes then cost nothing.
        const fs::path memory = "/dev/shm";
        const fs::path base = fs::is_directory(memory) && ::access(memory.c_str(), W_OK) == 0
                                  ? memory
                                  : fs::temp_directory_path();
        std::string pattern = (base / "vomb-faults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        data_ = folder_ + "/taxes.dat";
        link_ = folder_ + "/other.dat";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs `body` in a child with `faults` armed around it.
    End Run(const std::vector<Fault>& faults, const std::function<void()>& body) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            plan.faults = faults;
            plan.armed = true;
            body();
            plan.armed = false;
            // The last fault is the one under test; the ones before it only set the way.
            ::_exit(plan.faults.empty() || plan.faults.back().fired ? 0 : 3);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return End::kBroken;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return End::kKilled;
        if (!WIFEXITED(status)) return End::kBroken;
        switch (WEXITSTATUS(status)) {
            case 0:
                return End::kDone;
            case 3:
                return End::kNotReached;
            default:
                return End::kBroken;
        }
    }

    End Save(const std::vector<Fault>& faults, const InputAmounts& inputs = kExtremes) {
        return Run(faults, [&] {
            SavedInputs record;
            StoreSavedInputs(data_, record, inputs);
        });
    }

    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    ino_t Inode() const {
        struct stat st {};
        return ::stat(data_.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // The places a data file can start from before a save: its old bytes, none, or its old bytes
    // under a second hard link too (which sends every save in place).
    enum class Start { kOldFile, kNoFile, kHardLinked };

    void Prepare(Start start) {
        for (const std::string& name : Entries()) fs::remove(folder_ + "/" + name);
        if (start == Start::kNoFile) return;
        WriteFile(data_, kOld);
        if (start == Start::kHardLinked) {
            ASSERT_EQ(::link(data_.c_str(), link_.c_str()), 0);
        }
    }

    // The file holds its old or its new bytes (or, where there was none, none or the new ones),
    // its hard links with it, and nothing else is left in the folder.
    void ExpectWhole(Start start) {
        std::set<std::string> expected = {"taxes.dat"};
        if (start == Start::kHardLinked) expected.insert("other.dat");
        const ByteVector now = ReadFile(data_);
        if (start == Start::kNoFile && !fs::exists(data_)) {
            expected.clear();
        } else {
            EXPECT_TRUE(now == kOld || now == kNew) << now.size() << " bytes";
        }
        if (start == Start::kHardLinked) {
            EXPECT_EQ(ReadFile(link_), now) << "the other link";
        }
        EXPECT_EQ(Entries(), expected);
    }

    // Each planned fault, after `first`, at every call of a save that reaches it. After a kill,
    // the next save must write the new bytes and leave nothing behind.
    void Sweep(Start start, const std::vector<Fault>& first = {}) {
        for (std::size_t call = 0; call < kCallCount; ++call) {
            for (int nth = 1;; ++nth) {
                bool reached = false;
                for (const Fault& fault : FaultsAt(static_cast<Call>(call), nth)) {
                    std::vector<Fault> faults = first;
                    faults.push_back(fault);
                    SCOPED_TRACE(Describe(faults));
                    Prepare(start);
                    const End end = Save(faults);
                    ASSERT_NE(end, End::kBroken);
                    if (end == End::kNotReached) continue;
                    reached = true;
                    reached_.insert(fault.call);
                    // A killed save, or one whose removal of its temporary failed, leaves that
                    // temporary to the next save.
                    if (end == End::kKilled || fault.call == kUnlink) {
                        const ByteVector now = ReadFile(data_);
                        EXPECT_TRUE(now == kOld || now == kNew || (start == Start::kNoFile &&
                                                                   !fs::exists(data_)))
                            << now.size() << " bytes before the next save";
                        ASSERT_EQ(Save({}), End::kDone);
                        EXPECT_EQ(ReadFile(data_), kNew) << "the next save";
                    }
                    ExpectWhole(start);
                }
                if (!reached) break;
            }
        }
    }

    const ByteVector kOld = Expected(kSample, kZeroSlot);
    const ByteVector kNew = Expected(kExtremes, kZeroSlot);
    std::string folder_, data_, link_;
    std::set<Call> reached_;  // the calls that a planned fault met
};


TEST_F(StorageFaultsTest, AnyOneFaultInASaveLeavesTheOldOrTheNewFileAndNoTemporary) {
    for (const Start start : {Start::kOldFile, Start::kNoFile, Start::kHardLinked}) {
        SCOPED_TRACE(static_cast<int>(start));
        Sweep(start);
    }
    // Without these the calls would not be the program's own, and the sweep would prove nothing.
    for (const Call call : {kOpen, kPwrite, kFsync, kRename, kClose, kFchmod, kFlock, kFgetxattr,
                            kFtruncate}) {
        EXPECT_TRUE(reached_.contains(call)) << kCallNames[call];
    }
}

// The first faults that send a save in place, or make it give up, then every fault after them.
TEST_F(StorageFaultsTest, ASecondFaultAfterTheSaveWentAnotherWayLosesNothing) {
    const std::vector<std::vector<Fault>> firsts = {
        {{kRename, 1, Kind::kError, EIO}},      // gives up
        {{kRename, 1, Kind::kError, EPERM}},    // in place
        {{kPwrite, 1, Kind::kError, ENOSPC}},   // the temporary's write: in place
        {{kFsync, 1, Kind::kError, EDQUOT}},    // the temporary's flush: in place
        {{kFchmod, 1, Kind::kError, EPERM}},    // in place
        {{kOpen, 3, Kind::kError, EACCES}},     // no temporary: in place
        {{kOpen, 3, Kind::kError, EMFILE}},     // no temporary: gives up
    };
    for (const std::vector<Fault>& first : firsts) Sweep(Start::kOldFile, first);
}

// Which way a save goes after a first fault, by the file's bytes and its identity.
TEST_F(StorageFaultsTest, EachFailureTakesItsOwnWay) {
    struct Case {
        Fault fault;
        bool saved;
        bool in_place;
    };
    const Case cases[] = {
        {{kRename, 1, Kind::kError, EIO}, false, true},      // a failing disk: the old file stays
        {{kRename, 1, Kind::kError, ENOENT}, false, true},   // the temporary gone: likewise
        {{kRename, 1, Kind::kError, EPERM}, true, true},     // a refused rename: in place
        {{kOpen, 3, Kind::kError, EMFILE}, false, true},     // no descriptor left: nothing
        {{kOpen, 3, Kind::kError, EACCES}, true, true},      // a closed folder: in place
        {{kPwrite, 1, Kind::kError, ENOSPC}, true, true},    // a full disk: in place
        {{kPwrite, 1, Kind::kError, EIO}, false, true},      // a failing disk: nothing
        {{kOpen, 1, Kind::kError, EAGAIN}, true, false},     // a lease let go: by rename
        {{kRename, 1, Kind::kError, EBUSY}, true, false},    // busy once: by rename after a wait
        {{kOpen, 1, Kind::kLasting, EAGAIN}, false, true},   // held all the while: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe({c.fault}));
        Prepare(Start::kOldFile);
        const ino_t before = Inode();
        ASSERT_EQ(Save({c.fault}), End::kDone);
        EXPECT_EQ(ReadFile(data_), c.saved ? kNew : kOld);
        EXPECT_EQ(Inode() == before, c.in_place);
        ExpectWhole(Start::kOldFile);
    }
}

// A load that cannot read the file keeps it from the save at the end, until the user types.
TEST_F(StorageFaultsTest, AFileTheLoadCouldNotReadIsKeptUntilTheUserTypes) {
    struct Case {
        Fault fault;
        bool typed;
    };
    const Case cases[] = {
        {{kOpen, 1, Kind::kLasting, EAGAIN}, false},  // held all the while it was waited for
        {{kOpen, 1, Kind::kError, EIO}, false},
        {{kRead, 1, Kind::kError, EIO}, false},
        {{kRead, 1, Kind::kError, EIO}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe({c.fault}) + (c.typed ? ", typed" : ""));
        Prepare(Start::kOldFile);
        const End end = Run({}, [&] {
            SavedInputs record;
            plan.faults = {c.fault};
            const bool loaded = LoadSavedInputs(data_, record).has_value();
            plan.faults.clear();
            if (loaded || !record.keep_unread_file) ::_exit(4);
            if (c.typed) record.keep_unread_file = false;
            StoreSavedInputs(data_, record, kExtremes);
        });
        ASSERT_EQ(end, End::kDone);
        EXPECT_EQ(ReadFile(data_), c.typed ? kNew : kOld);
        ExpectWhole(Start::kOldFile);
    }
    // A lock on the bytes (EAGAIN from the read) is waited for like a holder of the file.
    Prepare(Start::kOldFile);
    const End locked = Run({{kRead, 1, Kind::kError, EAGAIN}}, [&] {
        SavedInputs record;
        if (LoadSavedInputs(data_, record) != kSample || record.keep_unread_file) ::_exit(4);
    });
    EXPECT_EQ(locked, End::kDone);

    // A file that was read and is too short is no unreadable file: it is replaced.
    WriteFile(data_, Counting(40));
    SavedInputs record;
    EXPECT_FALSE(LoadSavedInputs(data_, record).has_value());
    EXPECT_FALSE(record.keep_unread_file);
}

// The waits of a load and a save: growing, bounded in count and in time.
TEST_F(StorageFaultsTest, AHolderIsWaitedForWithinTheBudgetOnly) {
    static std::vector<milliseconds> waits;
    const SleepFunction count = [](milliseconds wait) { waits.push_back(wait); };
    auto total = [] {
        milliseconds sum{0};
        for (const milliseconds wait : waits) sum += wait;
        return sum;
    };
    Prepare(Start::kOldFile);
    ByteVector bytes(SavedInputs::kSize);

    // Held all the while: the load waits two seconds in all, then gives up.
    waits.clear();
    const End load = Run({{kOpen, 1, Kind::kLasting, EAGAIN}}, [&] {
        const DataFileRead read = ReadDataFile(data_, bytes, count);
        if (read.count != 0 || !read.unreadable) ::_exit(4);
        if (total() != Patience::kLoad || waits.size() > 16 || waits.front() != Patience::kFirst) {
            ::_exit(5);
        }
    });
    EXPECT_EQ(load, End::kDone);

    // Let go after two tries: the save waits twice and replaces the file.
    const End save = Run({{kOpen, 1, Kind::kError, EAGAIN}, {kOpen, 2, Kind::kError, EAGAIN}}, [&] {
        waits.clear();
        WriteDataFile(data_, kNew, count);
        if (waits != std::vector<milliseconds>{milliseconds(10), milliseconds(20)}) ::_exit(4);
    });
    EXPECT_EQ(save, End::kDone);
    EXPECT_EQ(ReadFile(data_), kNew);
}

// Temporaries that killed saves left behind go at the next save; nothing else does.
TEST_F(StorageFaultsTest, TheNextSaveRemovesOnlyTheTemporariesOfKilledSaves) {
    Prepare(Start::kOldFile);
    const std::string left = folder_ + "/.taxes.dat.abcdef";
    const std::string held = folder_ + "/.taxes.dat.ghijkl";
    WriteFile(left, Counting(20));
    WriteFile(held, Counting(20));
    // Not of the pattern: other letters, another length, another data file.
    for (const char* other : {".taxes.dat.ABCDEF", ".taxes.dat.abcdefg", ".other.dat.abcdef",
                              "taxes.dat.abcdef"}) {
        WriteFile(folder_ + "/" + other, Counting(20));
    }
    // A save under way holds its temporary locked.
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    ASSERT_EQ(Save({}), End::kDone);
    ::close(holder);
    EXPECT_EQ(ReadFile(data_), kNew);
    EXPECT_EQ(Entries(), (std::set<std::string>{"taxes.dat", ".taxes.dat.ghijkl",
                                                ".taxes.dat.ABCDEF", ".taxes.dat.abcdefg",
                                                ".other.dat.abcdef", "taxes.dat.abcdef"}));
}

}  // namespace
}  // namespace vomb::storage_test
