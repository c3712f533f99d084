// The saved inputs file on POSIX: what a save keeps of the file it replaces, failures that never
// cost the old file, and where a run keeps its file. Every test works in its own temporary folder.
// Tests about permissions run their file operations in a child process that has dropped to an
// unprivileged user, because root may write any file and those tests could not fail as root.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/data_path.h"
#include "storage/saved_inputs.h"
#include "tests/unit/storage_test_support.h"

namespace vomb::storage_test {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Helpers

constexpr uid_t kTestUser = 65534;  // nobody
constexpr gid_t kTestGroup = 65534;
constexpr int kChildCouldNotDrop = 99;

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Hands `path` to the unprivileged test user, who then owns it as the program's user would.
// Without root the current user already is that user.
void GiveToTestUser(const std::string& path) {
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), kTestUser, kTestGroup), 0) << path;
    }
}

// Runs `body` in a child process and gives its exit code. With `unprivileged`, a child started as
// root first drops to the test user, and exits with kChildCouldNotDrop if it cannot.
int RunInChild(bool unprivileged, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kTestGroup) != 0 ||
                ::setuid(kTestUser) != 0 || ::geteuid() == 0) {
                ::_exit(kChildCouldNotDrop);
            }
        }
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vomb-storage-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // The unprivileged child must reach the folder and, by default, create files in it.
        ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
        GiveToTestUser(folder_);
        data_ = folder_ + "/taxes.dat";
    }

    void TearDown() override {
        // A folder a test made unwritable would stop the clean-up of a non-root run.
        std::error_code ignored;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored)) {
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add,
                                ignored);
            }
        }
        fs::remove_all(folder_, ignored);
    }

    // The names in the test folder (or one below it), sorted: shows a temporary left behind.
    std::vector<std::string> Entries(const std::string& sub = "") const {
        std::vector<std::string> names;
        for (const auto& entry :
             fs::directory_iterator(sub.empty() ? folder_ : folder_ + "/" + sub)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder_;
    std::string data_;
};

// ---------------------------------------------------------------------------------------------
// Load

TEST_F(StorageTest, NoFileLoadsNothingCreatesNothingAndTheSaveStartsWithZeroInSlot3) {
    SavedInputs record;
    EXPECT_FALSE(LoadSavedInputs(data_, record).has_value());
    EXPECT_EQ(record.bytes, SavedInputs{}.bytes);
    EXPECT_TRUE(Entries().empty());

    // A first save creates the file like a plain create would: 0666 less the umask.
    const mode_t old_umask = ::umask(027);
    StoreSavedInputs(data_, record, kSample);
    ::umask(old_umask);
    EXPECT_EQ(ReadFile(data_), Expected(kSample, kZeroSlot));
    EXPECT_EQ(StatOf(data_).st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
}

// Something other than a regular file in the data file's place is neither read (without
// hanging on a FIFO) nor replaced.
TEST_F(StorageTest, NonRegularFileIsNeitherLoadedNorReplaced) {
    ASSERT_EQ(::mkfifo(data_.c_str(), 0666), 0);
    SavedInputs record;
    EXPECT_FALSE(LoadSavedInputs(data_, record).has_value());
    StoreSavedInputs(data_, record, kSample);
    EXPECT_TRUE(S_ISFIFO(StatOf(data_).st_mode));
    ASSERT_EQ(::unlink(data_.c_str()), 0);

    // A device would give 96 bytes of something; still not a data file.
    ASSERT_EQ(::symlink("/dev/zero", data_.c_str()), 0);
    EXPECT_FALSE(LoadSavedInputs(data_, record).has_value());
    ASSERT_EQ(::unlink(data_.c_str()), 0);

    fs::create_directory(data_);
    EXPECT_FALSE(LoadSavedInputs(data_, record).has_value());
    StoreSavedInputs(data_, record, kSample);
    EXPECT_TRUE(fs::is_directory(data_));
    EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
}

// ---------------------------------------------------------------------------------------------
// Save: what the replaced file keeps

TEST_F(StorageTest, SaveReplacesTheFileWholeAndKeepsItsPermissionBits) {
    WriteFile(data_, Counting(100));
    ASSERT_EQ(::chmod(data_.c_str(), 0604), 0);
    const ino_t old_inode = StatOf(data_).st_ino;

    SavedInputs record;
    ASSERT_TRUE(LoadSavedInputs(data_, record).has_value());
    StoreSavedInputs(data_, record, kSample);

    EXPECT_EQ(ReadFile(data_), Expected(kSample, Counting(8, 24)));
    const struct stat after = StatOf(data_);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_NE(after.st_ino, old_inode) << "the new content should arrive by rename";
    EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
}

TEST_F(StorageTest, SaveWritesThroughSymbolicLinksAndKeepsThem) {
    fs::create_directory(folder_ + "/real");
    struct Case {
        const char* what;
        std::string link_target;  // what taxes.dat points at
        std::string file;         // the file that must receive the bytes
        bool file_exists;
    };
    const Case cases[] = {
        {"relative link", "real/inputs", folder_ + "/real/inputs", true},
        {"absolute link", folder_ + "/real/inputs", folder_ + "/real/inputs", true},
        {"link to a link", "hop", folder_ + "/real/inputs", true},
        {"dangling link", "real/new", folder_ + "/real/new", false},
    };
    ASSERT_EQ(::symlink("real/inputs", (folder_ + "/hop").c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file_exists) WriteFile(c.file, Counting(96));
        fs::remove(data_);
        ASSERT_EQ(::symlink(c.link_target.c_str(), data_.c_str()), 0);

        SavedInputs record;
        EXPECT_EQ(LoadSavedInputs(data_, record).has_value(), c.file_exists);
        StoreSavedInputs(data_, record, kSample);

        EXPECT_EQ(fs::read_symlink(data_).string(), c.link_target);
        EXPECT_EQ(ReadFile(c.file), Expected(kSample, c.file_exists ? Counting(8, 24) : kZeroSlot));
        EXPECT_EQ(Entries(), (std::vector<std::string>{"hop", "real", "taxes.dat"}));
        EXPECT_EQ(Entries("real").size(),
                  c.file_exists ? 1u : 2u);  // inputs, and new after the save
    }
}

TEST_F(StorageTest, SaveKeepsHardLinksTogether) {
    WriteFile(data_, Counting(96));
    const std::string other = folder_ + "/other";
    ASSERT_EQ(::link(data_.c_str(), other.c_str()), 0);

    SavedInputs record;
    StoreSavedInputs(data_, record, kSample);
    EXPECT_EQ(ReadFile(data_), Expected(kSample, kZeroSlot));
    EXPECT_EQ(ReadFile(other), ReadFile(data_));
    EXPECT_EQ(StatOf(data_).st_nlink, 2u);
}

// A POSIX access list that gives one more user read access: fchmod could not give a new file its
// entries, so the file is rewritten in place and keeps it.
TEST_F(StorageTest, SaveKeepsAFileWithAnAccessListInPlace) {
    WriteFile(data_, Counting(96));
    // The system's stored form: version 2, then (tag, permissions, id) per entry.
    struct Entry {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    struct {
        std::uint32_t version = 2;
        Entry entries[5] = {{0x01, 6, ~0u},   // the owner: read, write
                            {0x02, 4, 4242},  // user 4242: read
                            {0x04, 4, ~0u},   // the group: read
                            {0x10, 4, ~0u},   // the mask: read
                            {0x20, 4, ~0u}};  // others: read
    } list;
    static_assert(sizeof list == 4 + 5 * 8);
    const char* const name = "system.posix_acl_access";
    if (::setxattr(data_.c_str(), name, &list, sizeof list, 0) != 0) {
        GTEST_SKIP() << "no access lists on this file system: " << std::strerror(errno);
    }
    const ino_t before = StatOf(data_).st_ino;

    SavedInputs record;
    StoreSavedInputs(data_, record, kSample);
    EXPECT_EQ(ReadFile(data_), Expected(kSample, kZeroSlot));
    EXPECT_EQ(StatOf(data_).st_ino, before);
    decltype(list) kept{};
    EXPECT_EQ(::getxattr(data_.c_str(), name, &kept, sizeof kept), ssize_t{sizeof kept});
    EXPECT_EQ(std::memcmp(&kept, &list, sizeof list), 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
}

// ---------------------------------------------------------------------------------------------
// Save: failures never cost the old file

TEST_F(StorageTest, ReadOnlyFileIsNeitherLoadedNorReplacedEvenWhereTheFolderIsWritable) {
    const ByteVector old_bytes = Expected(kExtremes, Counting(8, 24));
    WriteFile(data_, old_bytes);
    ASSERT_EQ(::chmod(data_.c_str(), 0444), 0);
    GiveToTestUser(data_);
    const ino_t old_inode = StatOf(data_).st_ino;

    const int code = RunInChild(true, [&] {
        SavedInputs record;
        const bool loaded = LoadSavedInputs(data_, record).has_value();
        StoreSavedInputs(data_, record, kSample);
        return loaded ? 1 : 0;
    });
    ASSERT_NE(code, kChildCouldNotDrop);
    EXPECT_EQ(code, 0) << "a file this user may not write must not load";
    EXPECT_EQ(ReadFile(data_), old_bytes);
    EXPECT_EQ(StatOf(data_).st_ino, old_inode);
    EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
}

TEST_F(StorageTest, UnwritableFolderStillSavesIntoAWritableFileInPlace) {
    WriteFile(data_, Counting(100));
    ASSERT_EQ(::chmod(data_.c_str(), 0640), 0);
    GiveToTestUser(data_);
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    const ino_t old_inode = StatOf(data_).st_ino;

    const int code = RunInChild(true, [&] {
        SavedInputs record;
        if (!LoadSavedInputs(data_, record).has_value()) return 1;
        StoreSavedInputs(data_, record, kSample);
        // The folder really must refuse a new file, or this test shows nothing.
        const int probe = ::open((folder_ + "/probe").c_str(), O_CREAT | O_WRONLY, 0600);
        return probe < 0 ? 0 : 2;
    });
    ASSERT_NE(code, kChildCouldNotDrop);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(data_), Expected(kSample, Counting(8, 24)));
    const struct stat after = StatOf(data_);
    EXPECT_EQ(after.st_ino, old_inode);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
}

TEST_F(StorageTest, UnwritableFolderWithoutAFileLosesTheSaveSilently) {
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    const int code = RunInChild(true, [&] {
        SavedInputs record;
        StoreSavedInputs(data_, record, kSample);
        return 0;
    });
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(Entries().empty());
}

// A file of another owner that this user may write is rewritten, but must stay that owner's:
// a rename would hand it to this user.
TEST_F(StorageTest, WritableFileOfAnotherOwnerKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner";
    WriteFile(data_, Counting(96));
    ASSERT_EQ(::chmod(data_.c_str(), 0666), 0);  // root's file, writable by everyone

    const int code = RunInChild(true, [&] {
        SavedInputs record;
        if (!LoadSavedInputs(data_, record).has_value()) return 1;
        StoreSavedInputs(data_, record, kSample);
        return 0;
    });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ReadFile(data_), Expected(kSample, Counting(8, 24)));
    const struct stat after = StatOf(data_);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
}

// A file-size limit below 96 bytes makes every write of the new record fail midway, as a full
// disk would. The old file must come through whole, and no temporary may stay behind.
TEST_F(StorageTest, WriteFailingMidwayLeavesTheOldFileIntact) {
    const ByteVector old_bytes = Expected(kExtremes, Counting(8, 24));
    for (const bool file_exists : {true, false}) {
        SCOPED_TRACE(file_exists ? "old file" : "no file");
        fs::remove(data_);
        if (file_exists) WriteFile(data_, old_bytes);

        const int code = RunInChild(false, [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{50, 50};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
            SavedInputs record;
            StoreSavedInputs(data_, record, kSample);
            return 0;
        });
        ASSERT_EQ(code, 0);
        if (file_exists) {
            EXPECT_EQ(ReadFile(data_), old_bytes);
            EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
        } else {
            EXPECT_TRUE(Entries().empty());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Where a run keeps its file: beside the program, or in the user's data folder where the program's
// folder is closed to the user. Each case runs as the unprivileged test user with its own
// environment, as a program installed system-wide would.

class DataPlaceTest : public StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        bin_ = folder_ + "/bin";
        home_ = folder_ + "/home";
        for (const std::string& sub : {bin_, home_}) {
            fs::create_directory(sub);
            GiveToTestUser(sub);
        }
        program_ = bin_ + "/taxes.exe";
        beside_ = bin_ + "/taxes.dat";
        per_user_ = home_ + "/.local/share/vomb/taxes.dat";
    }

    // Runs `body` as the test user with HOME and XDG_DATA_HOME set as given (null: unset).
    int RunAsUser(const char* home, const char* xdg_data_home, const std::function<int()>& body) {
        return RunInChild(true, [&] {
            for (const auto& [name, value] : {std::pair{"HOME", home},
                                              std::pair{"XDG_DATA_HOME", xdg_data_home}}) {
                if (value == nullptr) {
                    ::unsetenv(name);
                } else {
                    ::setenv(name, value, 1);
                }
            }
            return body();
        });
    }

    // One run of the program as the test user: works out the file, loads, saves `inputs`.
    // Exit code 0 when the file was `expected_path` and the load went as `expect_load` says.
    int OneRun(const char* home, const char* xdg_data_home, const std::string& expected_path,
               bool expect_load, const InputAmounts& inputs,
               DataPlacement placement = DataPlacement::kPortable) {
        return RunAsUser(home, xdg_data_home, [&] {
            const std::string path = DataFileForRun(program_, placement);
            if (path != expected_path) {
                std::fprintf(stderr, "data file: \"%s\"\n", path.c_str());
                return 1;
            }
            SavedInputs record;
            const auto loaded = LoadSavedInputs(path, record);
            if (loaded.has_value() != expect_load) return 2;
            if (loaded.has_value() && *loaded != kSample) return 3;
            StoreSavedInputs(path, record, inputs);
            return 0;
        });
    }

    std::string bin_, home_, program_, beside_, per_user_;
};

TEST_F(DataPlaceTest, AFileBesideTheProgramIsUsedEvenInAClosedFolder) {
    // Puts something in the file's place, then closes the program's folder to the test user.
    const auto place_beside = [&](const std::function<void()>& make) {
        ASSERT_EQ(::chmod(bin_.c_str(), 0755), 0);
        fs::remove(beside_);
        make();
        ASSERT_EQ(::chmod(bin_.c_str(), 0555), 0);
    };

    // A read-only file beside the program is neither loaded nor replaced, and the run does not
    // move to the user's folder for it.
    place_beside([&] {
        WriteFile(beside_, Expected(kExtremes, kZeroSlot));
        ASSERT_EQ(::chmod(beside_.c_str(), 0444), 0);
    });
    EXPECT_EQ(OneRun(home_.c_str(), nullptr, beside_, false, kSample), 0);
    EXPECT_EQ(ReadFile(beside_), Expected(kExtremes, kZeroSlot));
    EXPECT_TRUE(Entries("home").empty());

    // A writable one is loaded and rewritten in place.
    place_beside([&] {
        WriteFile(beside_, Expected(kSample, kZeroSlot));
        ASSERT_EQ(::chmod(beside_.c_str(), 0666), 0);
    });
    EXPECT_EQ(OneRun(home_.c_str(), nullptr, beside_, true, kExtremes), 0);
    EXPECT_EQ(ReadFile(beside_), Expected(kExtremes, kZeroSlot));
    EXPECT_TRUE(Entries("home").empty());

    // A dangling symbolic link counts as a file there: the save writes through it.
    place_beside([&] { ASSERT_EQ(::symlink("../home/linked.dat", beside_.c_str()), 0); });
    EXPECT_EQ(OneRun(home_.c_str(), nullptr, beside_, false, kSample), 0);
    EXPECT_EQ(ReadFile(home_ + "/linked.dat"), Expected(kSample, kZeroSlot));
}

TEST_F(DataPlaceTest, AWritableFolderGetsTheFileBesideTheProgram) {
    EXPECT_EQ(OneRun(home_.c_str(), nullptr, beside_, false, kSample), 0);
    EXPECT_EQ(ReadFile(beside_), Expected(kSample, kZeroSlot));
    EXPECT_TRUE(Entries("home").empty());
}

TEST_F(DataPlaceTest, AClosedFolderMovesTheFileToTheUsersDataFolder) {
    ASSERT_EQ(::chmod(bin_.c_str(), 0555), 0);
    const mode_t old_umask = ::umask(022);
    // The first run finds nothing and its save makes the folders, private to the user.
    const int first = OneRun(home_.c_str(), nullptr, per_user_, false, kSample);
    // The next run finds that file, loads it and saves over it; slot 3 travels as everywhere.
    const int second = OneRun(home_.c_str(), "", per_user_, true, kSample);
    ::umask(old_umask);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(ReadFile(per_user_), Expected(kSample, kZeroSlot));
    for (const char* sub : {"/.local", "/.local/share", "/.local/share/vomb"}) {
        SCOPED_TRACE(sub);
        const struct stat st = StatOf(home_ + sub);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        if (::geteuid() == 0) {
            EXPECT_EQ(st.st_uid, kTestUser);
        }
    }
    EXPECT_EQ(Entries("home/.local/share/vomb"), std::vector<std::string>{"taxes.dat"});
    EXPECT_TRUE(Entries("bin").empty());

    // $XDG_DATA_HOME, when absolute, replaces ~/.local/share, and is made too if missing.
    const std::string data_home = home_ + "/data/here";
    const std::string in_data_home = data_home + "/vomb/taxes.dat";
    EXPECT_EQ(OneRun(home_.c_str(), data_home.c_str(), in_data_home, false, kExtremes), 0);
    EXPECT_EQ(ReadFile(in_data_home), Expected(kExtremes, kZeroSlot));
    EXPECT_EQ(StatOf(home_ + "/data").st_mode & 07777, 0700u);
    // A relative one is ignored.
    EXPECT_EQ(OneRun(home_.c_str(), "data/here", per_user_, true, kSample), 0);
}

TEST_F(DataPlaceTest, AMissingOrUnwritableHomeLosesTheSaveSilently) {
    ASSERT_EQ(::chmod(bin_.c_str(), 0555), 0);
    const std::string missing = folder_ + "/nobody-home";
    EXPECT_EQ(OneRun(missing.c_str(), nullptr, "", false, kSample), 0);
    EXPECT_EQ(OneRun(nullptr, nullptr, "", false, kSample), 0);
    EXPECT_FALSE(fs::exists(missing));

    ASSERT_EQ(::chmod(home_.c_str(), 0555), 0);
    EXPECT_EQ(OneRun(home_.c_str(), nullptr, per_user_, false, kSample), 0);
    EXPECT_TRUE(Entries("home").empty());
    EXPECT_TRUE(Entries("bin").empty());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"bin", "home"}));
}

// Root may create files in any folder of a writable file system, so a portable build run by root
// keeps the file beside the program as before, whatever the folder's permission bits say.
TEST_F(DataPlaceTest, RootKeepsTheFileBesideAPortableProgram) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    ASSERT_EQ(::chmod(bin_.c_str(), 0555), 0);
    EXPECT_EQ(DataFileForRun(program_, DataPlacement::kPortable), beside_);
}

// An installed build never uses the program's folder, even one its user may write, and even when
// a file is there already (one left by an older build run as root).
TEST_F(DataPlaceTest, AnInstalledProgramKeepsTheFileInTheUsersDataFolderOnly) {
    const auto installed = DataPlacement::kInstalled;
    EXPECT_EQ(OneRun(home_.c_str(), nullptr, per_user_, false, kSample, installed), 0);
    EXPECT_TRUE(Entries("bin").empty());
    EXPECT_EQ(ReadFile(per_user_), Expected(kSample, kZeroSlot));

    WriteFile(beside_, Expected(kExtremes, kZeroSlot));
    ASSERT_EQ(::chmod(beside_.c_str(), 0666), 0);
    EXPECT_EQ(OneRun(home_.c_str(), nullptr, per_user_, true, kExtremes, installed), 0);
    EXPECT_EQ(ReadFile(beside_), Expected(kExtremes, kZeroSlot));
    EXPECT_EQ(ReadFile(per_user_), Expected(kExtremes, kZeroSlot));

    // $XDG_DATA_HOME as for the portable build; no home at all: nothing is kept anywhere.
    const std::string in_data_home = home_ + "/data/vomb/taxes.dat";
    EXPECT_EQ(OneRun(home_.c_str(), (home_ + "/data").c_str(), in_data_home, false, kSample,
                     installed),
              0);
    EXPECT_EQ(OneRun(nullptr, nullptr, "", false, kSample, installed), 0);
    EXPECT_EQ(Entries("bin"), std::vector<std::string>{"taxes.dat"});
}

// Root included: its inputs go to its own home, not into a folder of programs it may write.
TEST_F(DataPlaceTest, AnInstalledProgramRunByRootUsesRootsDataFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    const int code = RunInChild(false, [&] {
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        return DataFileForRun(program_, DataPlacement::kInstalled) == per_user_ ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace vomb::storage_test
