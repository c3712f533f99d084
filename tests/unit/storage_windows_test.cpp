// The data file on Windows (run under Wine): what a save keeps of the file it replaces and when it
// renames or rewrites in place, through the wide Win32 file calls, in folders whose names need
// more than the system's code page. The layout and the load's rules are in storage_rules_test.cpp.
#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "storage/data_path.h"
#include "storage/saved_inputs.h"
#include "storage/wide_path_windows.h"

namespace vomb {
namespace {

namespace fs = std::filesystem;
using ByteVector = std::vector<std::uint8_t>;

constexpr InputAmounts kSample = {Amount(10000), Amount(240000), Amount(-100), Amount(0x0102030405060708),
                                  Amount(5),     Amount(6),      Amount(7),    Amount(8),
                                  Amount(9),     Amount(10),     Amount(11)};
constexpr InputAmounts kOther = {Amount::Max(), Amount::Min(), Amount(-1), Amount(0),
                                 Amount(1),     Amount(2),     Amount(3),  Amount(4),
                                 Amount(5),     Amount(6),     Amount(7)};

fs::path FsPath(const std::string& utf8) {
    return fs::path(WidePath(utf8));
}

ByteVector ReadBytes(const std::string& path) {
    std::ifstream file(FsPath(path), std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const ByteVector& bytes) {
    std::ofstream file(FsPath(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file's identity: the serial number of its volume and its index there. A save that renames a
// new file over the data file changes it; a rewrite in place keeps it.
struct FileId {
    DWORD volume = 0;
    std::uint64_t index = 0;
    DWORD links = 0;  // not part of the identity: how many names the file has
    bool operator==(const FileId& other) const noexcept {
        return volume == other.volume && index == other.index;
    }
};

std::ostream& operator<<(std::ostream& out, const FileId& id) {
    return out << "volume " << id.volume << " index " << id.index << " (" << id.links << " links)";
}

// The identity of the file at `path`, through any link; nothing when it cannot be opened.
std::optional<FileId> IdOf(const std::string& path) {
    const HANDLE file = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return std::nullopt;
    return FileId{info.dwVolumeSerialNumber,
                  (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                  info.nNumberOfLinks};
}

// Whether the program runs under Wine, which gives its own version from ntdll.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// `count` bytes 0x40, 0x41, … : every byte tells where it came from.
ByteVector Pattern(std::size_t count) {
    ByteVector bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(0x40 + i);
    return bytes;
}

// The 96 bytes a save of `inputs` gives with `slot3` in the reserved slot.
ByteVector Expected(const InputAmounts& inputs, Amount slot3) {
    SavedInputs record;
    record.SetSlot(SavedInputs::kReservedSlot, slot3);
    const std::size_t slots[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    for (std::size_t i = 0; i < inputs.size(); ++i) record.SetSlot(slots[i], inputs[i]);
    return ByteVector(record.bytes.begin(), record.bytes.end());
}

class WindowsStorageTest : public testing::Test {
  protected:
    void SetUp() override {
        // Cyrillic letters and spaces, as in a user's own folder of documents.
        folder_ = Utf8Path(fs::temp_directory_path().wstring()) + "/Мои документы " +
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        if (!folder_.ends_with('/')) folder_ += '/';
        std::error_code ignored;
        fs::remove_all(FsPath(folder_), ignored);
        fs::create_directories(FsPath(folder_));
        data_ = folder_ + "Налоги 2003.dat";
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(FsPath(folder_), ignored)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(FsPath(folder_), ignored);
    }

    // The names in the test folder, sorted: shows a temporary left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FsPath(folder_))) {
            names.push_back(Utf8Path(entry.path().filename().wstring()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder_;
    std::string data_;
};

TEST_F(WindowsStorageTest, ReadOnlyFileOrAFolderIsNeitherLoadedNorReplaced) {
    WriteBytes(data_, Pattern(96));
    ASSERT_TRUE(SetFileAttributesW(WidePath(data_).c_str(), FILE_ATTRIBUTE_READONLY));
    SavedInputs record;
    EXPECT_FALSE(LoadSavedInputs(data_, record).has_value());
    EXPECT_EQ(record.bytes, SavedInputs{}.bytes);
    StoreSavedInputs(data_, record, kSample);
    EXPECT_EQ(ReadBytes(data_), Pattern(96));
    EXPECT_NE(GetFileAttributesW(WidePath(data_).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

    const std::string folder_in_place = folder_ + "vomb.dat";
    fs::create_directory(FsPath(folder_in_place));
    EXPECT_FALSE(LoadSavedInputs(folder_in_place, record).has_value());
    StoreSavedInputs(folder_in_place, record, kSample);
    EXPECT_TRUE(fs::is_directory(FsPath(folder_in_place)));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"vomb.dat", "Налоги 2003.dat"}));
}

// The file keeps its marks and its other names; another program's open handle decides how.
TEST_F(WindowsStorageTest, SaveKeepsHiddenMarkHardLinksAndSharingHolders) {
    WriteBytes(data_, Pattern(96));
    ASSERT_TRUE(SetFileAttributesW(WidePath(data_).c_str(), FILE_ATTRIBUTE_HIDDEN));
    SavedInputs record;
    StoreSavedInputs(data_, record, kSample);
    EXPECT_EQ(ReadBytes(data_), Expected(kSample, Amount(0)));
    EXPECT_NE(GetFileAttributesW(WidePath(data_).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    SetFileAttributesW(WidePath(data_).c_str(), FILE_ATTRIBUTE_NORMAL);

    const std::string link = folder_ + "ссылка.dat";
    ASSERT_TRUE(CreateHardLinkW(WidePath(link).c_str(), WidePath(data_).c_str(), nullptr));
    StoreSavedInputs(data_, record, kOther);
    EXPECT_EQ(ReadBytes(link), Expected(kOther, Amount(0)));
    DeleteFileW(WidePath(link).c_str());

    // A holder that shares reading and writing but not deleting: the file is rewritten in place.
    HANDLE holder = CreateFileW(WidePath(data_).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    StoreSavedInputs(data_, record, kSample);
    CloseHandle(holder);
    EXPECT_EQ(ReadBytes(data_), Expected(kSample, Amount(0)));

    // A holder that shares nothing but reading: the file stays as it was, whole.
    holder = CreateFileW(WidePath(data_).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    StoreSavedInputs(data_, record, kOther);
    CloseHandle(holder);
    EXPECT_EQ(ReadBytes(data_), Expected(kSample, Amount(0)));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Налоги 2003.dat"});
}

TEST_F(WindowsStorageTest, MissingFoldersAreMadeAtTheFirstSave) {
    const std::string nested = folder_ + "Данные приложений/vomb/vomb.dat";
    SavedInputs record;
    StoreSavedInputs(nested, record, kSample);
    EXPECT_EQ(ReadBytes(nested), Expected(kSample, Amount(0)));
}

TEST_F(WindowsStorageTest, PortableRunKeepsTheFileBesideTheProgramInstalledInAppData) {
    // Either slash in the program's path; the answer uses "/".
    std::string backslashed = folder_ + "vomb.exe";
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    EXPECT_EQ(DataFileForRun(backslashed, DataPlacement::kPortable), folder_ + "vomb.dat");
    EXPECT_EQ(Entries(), std::vector<std::string>{}) << "the folder probe is gone";
    WriteBytes(folder_ + "копия.dat", Pattern(96));
    EXPECT_EQ(DataFileForRun(folder_ + "копия.exe", DataPlacement::kPortable),
              folder_ + "копия.dat");

    const wchar_t* app_data = _wgetenv(L"APPDATA");
    ASSERT_NE(app_data, nullptr);
    EXPECT_EQ(DataFileForRun(folder_ + "vomb.exe", DataPlacement::kInstalled),
              Utf8Path(app_data) + "/vomb/vomb.dat");
    EXPECT_EQ(DataFileForRun(folder_ + "копия.exe", DataPlacement::kInstalled),
              Utf8Path(app_data) + "/vomb/копия.dat");
}

// How a save went, told by the identity of `file` (the data file, or the file its link names)
// across it: renamed over, or rewritten in place. Either way the file then holds the new bytes.
enum class Way { kRenamed, kInPlace };

void ExpectSave(const std::string& data, const std::string& file, const InputAmounts& inputs,
                Way way) {
    const std::optional<FileId> before = IdOf(file);
    ASSERT_TRUE(before.has_value()) << file;
    SavedInputs record;
    StoreSavedInputs(data, record, inputs);
    const std::optional<FileId> after = IdOf(file);
    ASSERT_TRUE(after.has_value()) << file;
    if (way == Way::kRenamed) {
        EXPECT_NE(*after, *before) << "rewritten in place, not renamed over";
    } else {
        EXPECT_EQ(*after, *before) << "renamed over, not rewritten in place";
    }
    EXPECT_EQ(ReadBytes(file), Expected(inputs, Amount(0)));
}

// Every save of an existing file, not only the first save of a new one, renames a new file over
// it: the old one stays whole until the new one is complete on the disk.
TEST_F(WindowsStorageTest, EverySaveRenamesANewFileOverTheOldOne) {
    SavedInputs record;
    StoreSavedInputs(data_, record, kOther);
    for (const InputAmounts& inputs : {kSample, kOther, kSample}) {
        ExpectSave(data_, data_, inputs, Way::kRenamed);
    }
    EXPECT_EQ(IdOf(data_).value().links, 1u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"Налоги 2003.dat"});
}

// Where a new file cannot take the old one's place without harm, the old file is rewritten.
TEST_F(WindowsStorageTest, SaveRewritesInPlaceWhereARenameWouldDoHarmOrCannotBeDone) {
    struct Case {
        const char* what;
        std::string name;             // the data file's name in the test folder
        bool hard_link;               // a second name for the file beside it
        std::optional<DWORD> holder;  // the sharing of another program's open handle
        std::size_t size = 96;        // the old file's: the new one has 96 bytes all the same
    };
    const Case cases[] = {
        {"another hard link", "Налоги 2003.dat", true, std::nullopt},
        {"another hard link to a longer file", "Налоги 2003.dat", true, std::nullopt, 200},
        {"another hard link to a shorter file", "Налоги 2003.dat", true, std::nullopt, 40},
        {"a holder that shares reading and writing but not deleting", "Налоги 2003.dat", false,
         FILE_SHARE_READ | FILE_SHARE_WRITE},
        // A name near the file system's limit of 255 characters: the temporary name, longer by
        // at least five, does not fit, as in a folder that takes no new file.
        {"no temporary name fits beside it", std::string(247, 'n') + ".dat", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = folder_ + c.name;
        const std::string link = folder_ + "ссылка.dat";
        WriteBytes(data, Pattern(c.size));
        ASSERT_EQ(ReadBytes(data), Pattern(c.size));
        if (c.hard_link) {
            ASSERT_TRUE(CreateHardLinkW(WidePath(link).c_str(), WidePath(data).c_str(), nullptr));
        }
        const HANDLE holder = c.holder ? CreateFileW(WidePath(data).c_str(), GENERIC_READ,
                                                     *c.holder, nullptr, OPEN_EXISTING, 0, nullptr)
                                       : INVALID_HANDLE_VALUE;
        ASSERT_EQ(holder != INVALID_HANDLE_VALUE, c.holder.has_value());

        ExpectSave(data, data, kSample, Way::kInPlace);
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        if (c.hard_link) {
            EXPECT_EQ(IdOf(link), IdOf(data));
            EXPECT_EQ(ReadBytes(link), Expected(kSample, Amount(0)));
            DeleteFileW(WidePath(link).c_str());
        }
        EXPECT_EQ(Entries(), std::vector<std::string>{c.name}) << "a temporary left behind";
        DeleteFileW(WidePath(data).c_str());
    }
}

// ---------------------------------------------------------------------------------------------
// Another program that holds the data file, as backup, sync and scanning programs do

using Clock = std::chrono::steady_clock;

// Another program's handle on the file at `path`, opened for reading with only `share` left to
// others. It lets go after `hold_ms` (INFINITE: never by itself) or when told, and notes when.
class Holder {
  public:
    Holder(const std::string& path, DWORD share, DWORD hold_ms)
        : handle_(CreateFileW(WidePath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              0, nullptr)),
          let_go_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (!holds()) return;
        thread_ = std::thread([this, hold_ms] {
            WaitForSingleObject(let_go_, hold_ms);
            CloseHandle(handle_);
            released_ = Clock::now();
        });
    }
    ~Holder() {
        LetGo();
        CloseHandle(let_go_);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool holds() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    // Lets go now, unless it has already, and gives the moment it did.
    Clock::time_point LetGo() {
        SetEvent(let_go_);
        if (thread_.joinable()) thread_.join();
        return released_;
    }

  private:
    HANDLE handle_;
    HANDLE let_go_;
    std::thread thread_;
    Clock::time_point released_;
};

// What other programs leave to this one while they hold the file: none of them lets it write.
struct Sharing {
    const char* what;
    DWORD share;
};
constexpr Sharing kHolders[] = {
    {"shares reading only", FILE_SHARE_READ},
    {"shares nothing", 0},
    {"shares reading and deleting", FILE_SHARE_READ | FILE_SHARE_DELETE},
};

// A holder that lets go after 300 ms: the load waits and gets the inputs; the save waits and
// still renames a new file over the old one.
TEST_F(WindowsStorageTest, LoadAndSaveWaitForAHolderThatLetsGo) {
    for (const Sharing& holder_kind : kHolders) {
        SCOPED_TRACE(holder_kind.what);
        WriteBytes(data_, Expected(kSample, Amount(0)));
        SavedInputs record;
        {
            Holder holder(data_, holder_kind.share, 300);
            ASSERT_TRUE(holder.holds());
            const std::optional<InputAmounts> loaded = LoadSavedInputs(data_, record);
            const Clock::time_point done = Clock::now();
            EXPECT_LE(holder.LetGo(), done) << "the load did not wait for the holder";
            ASSERT_TRUE(loaded.has_value());
            EXPECT_EQ(*loaded, kSample);
            EXPECT_FALSE(record.keep_unread_file);
        }
        const std::optional<FileId> before = IdOf(data_);
        ASSERT_TRUE(before.has_value());
        {
            Holder holder(data_, holder_kind.share, 300);
            ASSERT_TRUE(holder.holds());
            StoreSavedInputs(data_, record, kOther);
            const Clock::time_point done = Clock::now();
            EXPECT_LE(holder.LetGo(), done) << "the save did not wait for the holder";
        }
        EXPECT_EQ(ReadBytes(data_), Expected(kOther, Amount(0)));
        EXPECT_NE(IdOf(data_), before) << "rewritten in place, not renamed over";
        EXPECT_EQ(Entries(), std::vector<std::string>{"Налоги 2003.dat"});
    }
}

// A holder that never lets go while the load waits: the inputs in the file are unknown, not gone,
// so the save at the end leaves the file alone, until the user has typed (as the window tells the
// record by clearing its mark).
TEST_F(WindowsStorageTest, FileHeldAllThroughTheLoadIsKeptUntilTheUserTypes) {
    const ByteVector saved = Expected(kSample, Amount(77));
    WriteBytes(data_, saved);
    SavedInputs record;
    {
        Holder holder(data_, FILE_SHARE_READ, INFINITE);
        ASSERT_TRUE(holder.holds());
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(LoadSavedInputs(data_, record).has_value());
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1900)) << "gave up early";
        EXPECT_TRUE(record.keep_unread_file);
    }
    const std::optional<FileId> before = IdOf(data_);
    StoreSavedInputs(data_, record, kOther);
    EXPECT_EQ(ReadBytes(data_), saved);
    EXPECT_EQ(IdOf(data_), before);

    record.keep_unread_file = false;
    StoreSavedInputs(data_, record, kOther);
    EXPECT_EQ(ReadBytes(data_), Expected(kOther, Amount(0))) << "what was typed is not saved";
    EXPECT_EQ(Entries(), std::vector<std::string>{"Налоги 2003.dat"});
}

// ---------------------------------------------------------------------------------------------
// What the owner set on the file

DWORD AttributesOf(const std::string& path) {
    return GetFileAttributesW(WidePath(path).c_str());
}

// A new file replaces the old one with its hidden, system and archive marks.
TEST_F(WindowsStorageTest, SaveCarriesTheMarksOfTheOldFile) {
    for (const DWORD marks : {DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
                              DWORD{FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
                              DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
        SCOPED_TRACE(testing::Message() << "marks " << std::hex << marks);
        WriteBytes(data_, Pattern(96));
        ASSERT_TRUE(SetFileAttributesW(WidePath(data_).c_str(), marks));
        ASSERT_EQ(AttributesOf(data_) & marks, marks);
        ExpectSave(data_, data_, kSample, Way::kRenamed);
        EXPECT_EQ(AttributesOf(data_) & marks, marks);
        SetFileAttributesW(WidePath(data_).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(WidePath(data_).c_str());
    }
}

// Offline (data kept elsewhere) and temporary (a hint to keep it off the disk) are not carried;
// the creation time is. Both need a file system that keeps them on the old file.
TEST_F(WindowsStorageTest, SaveLeavesOfflineAndTemporaryBehindAndKeepsTheCreationTime) {
    WriteBytes(data_, Pattern(96));
    const HANDLE file = CreateFileW(
        WidePath(data_).c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILE_BASIC_INFO basic{};
    basic.CreationTime.QuadPart = 126000000000000000;  // 2000-04-14
    basic.FileAttributes =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
    ASSERT_TRUE(SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic));
    FILE_BASIC_INFO set{};
    ASSERT_TRUE(GetFileInformationByHandleEx(file, FileBasicInfo, &set, sizeof set));
    CloseHandle(file);
    const bool marks_kept = (set.FileAttributes & FILE_ATTRIBUTE_OFFLINE) != 0 &&
                            (set.FileAttributes & FILE_ATTRIBUTE_TEMPORARY) != 0;
    const bool time_kept = set.CreationTime.QuadPart == basic.CreationTime.QuadPart;
    if (!marks_kept && !time_kept) {
        GTEST_SKIP() << "this file system keeps neither the offline and temporary marks nor a "
                        "creation time set on a file (Wine on a Unix file system)";
    }

    ExpectSave(data_, data_, kSample, Way::kRenamed);
    const HANDLE saved = CreateFileW(WidePath(data_).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(saved, INVALID_HANDLE_VALUE);
    FILE_BASIC_INFO after{};
    ASSERT_TRUE(GetFileInformationByHandleEx(saved, FileBasicInfo, &after, sizeof after));
    CloseHandle(saved);
    EXPECT_NE(after.FileAttributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    if (marks_kept) {
        EXPECT_EQ(after.FileAttributes & (FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY), 0u);
    }
    if (time_kept) {
        EXPECT_EQ(after.CreationTime.QuadPart, basic.CreationTime.QuadPart);
    }
}

// The access list of the file at `path` as the system gives it: whether it is protected from its
// folder's entries, and the entries in order. Empty when it cannot be read.
ByteVector AccessListOf(const std::string& path) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(WidePath(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    ByteVector entries{static_cast<std::uint8_t>((control & SE_DACL_PROTECTED) != 0)};
    for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry)) return {};
        const auto* bytes = static_cast<const std::uint8_t*>(entry);
        entries.insert(entries.end(), bytes,
                       bytes + static_cast<const ACE_HEADER*>(entry)->AceSize);
    }
    LocalFree(descriptor);
    return entries;
}

// A file its owner closed to everyone but themselves: a list of one explicit entry, protected
// from the folder's (under Wine: the Unix mode that such a list gives). A new file would get the
// folder's list, so the file is rewritten in place and keeps its own.
TEST_F(WindowsStorageTest, FileWithAnAccessListOfItsOwnIsRewrittenInPlaceAndKeepsIt) {
    WriteBytes(data_, Pattern(96));
    WriteBytes(folder_ + "plain.dat", Pattern(96));
    const ByteVector plain = AccessListOf(folder_ + "plain.dat");
    ASSERT_FALSE(plain.empty());

    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    alignas(TOKEN_USER) BYTE user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    const bool known = GetTokenInformation(token, TokenUser, user, sizeof user, &size) != 0;
    CloseHandle(token);
    ASSERT_TRUE(known);
    const PSID me = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
    std::vector<BYTE> list(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(me));
    const auto own = reinterpret_cast<PACL>(list.data());
    ASSERT_TRUE(InitializeAcl(own, static_cast<DWORD>(list.size()), ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAce(own, ACL_REVISION, FILE_ALL_ACCESS, me));
    SECURITY_DESCRIPTOR descriptor{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, own, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED));
    // Set on the file as given: Wine's SetSecurityInfo would add the folder's entries to it.
    const HANDLE file = CreateFileW(WidePath(data_).c_str(), READ_CONTROL | WRITE_DAC,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const bool set = SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, &descriptor) != 0;
    CloseHandle(file);
    ASSERT_TRUE(set);
    const ByteVector closed = AccessListOf(data_);
    ASSERT_NE(closed, plain) << "the list set shows as a new file's";

    ExpectSave(data_, data_, kSample, Way::kInPlace);
    EXPECT_EQ(AccessListOf(data_), closed);
    // Beside it, a file with the folder's list is renamed over as always.
    ExpectSave(folder_ + "plain.dat", folder_ + "plain.dat", kSample, Way::kRenamed);
    EXPECT_EQ(AccessListOf(folder_ + "plain.dat"), plain);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"plain.dat", "Налоги 2003.dat"}));
}

TEST_F(WindowsStorageTest, EncryptedFileIsRewrittenInPlaceAndStaysEncrypted) {
    WriteBytes(data_, Pattern(96));
    if (!EncryptFileW(WidePath(data_).c_str()) ||
        (AttributesOf(data_) & FILE_ATTRIBUTE_ENCRYPTED) == 0) {
        GTEST_SKIP() << "this system encrypts no file (Wine answers EncryptFileW with success and "
                        "leaves the file as it was)";
    }
    ExpectSave(data_, data_, kSample, Way::kInPlace);
    EXPECT_NE(AttributesOf(data_) & FILE_ATTRIBUTE_ENCRYPTED, 0u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"Налоги 2003.dat"});
}

// ---------------------------------------------------------------------------------------------
// Temporary files that a killed save left beside the data file

TEST_F(WindowsStorageTest, SaveRemovesTheTemporariesOfKilledSavesAndNothingElse) {
    const std::string name = "Налоги 2003.dat";
    WriteBytes(data_, Pattern(96));
    struct Left {
        std::string name;
        bool removed;
    };
    const Left left[] = {
        {"." + name + ".123-456", true},
        {"." + name + ".4294967295-18446744073709551615", true},
        {"." + name + ".77-88", false},  // held open by its save, which still runs
        {"." + name + ".123", false},
        {"." + name + ".123-", false},
        {"." + name + ".-456", false},
        {"." + name + ".12a-456", false},
        {"." + name + ".123-456.bak", false},
        {name + ".123-456", false},
        {".другой.dat.123-456", false},
    };
    for (const Left& file : left) WriteBytes(folder_ + file.name, Pattern(96));
    // A folder of the pattern is no temporary either.
    fs::create_directory(FsPath(folder_ + "." + name + ".5-6"));
    const HANDLE running =
        CreateFileW(WidePath(folder_ + "." + name + ".77-88").c_str(), GENERIC_WRITE | DELETE, 0,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);

    SavedInputs record;
    StoreSavedInputs(data_, record, kSample);
    CloseHandle(running);
    EXPECT_EQ(ReadBytes(data_), Expected(kSample, Amount(0)));
    std::vector<std::string> staying = {name, "." + name + ".5-6"};
    for (const Left& file : left) {
        if (!file.removed) staying.push_back(file.name);
    }
    std::sort(staying.begin(), staying.end());
    EXPECT_EQ(Entries(), staying);
}

// A symbolic link at the data file's path stays; the file it names gets the new content, by a
// rename in that file's own folder.
TEST_F(WindowsStorageTest, SaveThroughASymbolicLinkReplacesTheFileItNames) {
    const std::string target_folder = folder_ + "файлы/";
    const std::string target = target_folder + "target.dat";
    const std::string link = folder_ + "link.dat";
    fs::create_directory(FsPath(target_folder));
    WriteBytes(target, Pattern(96));

    // Windows makes the link itself (unprivileged in developer mode). Wine 8 answers that call
    // with success and makes nothing, and keeps no links of its own; but it starts Unix programs,
    // and a link made by the Unix ln is, for a program under Wine, the file it names, as a Windows
    // link is.
    bool windows_link = CreateSymbolicLinkW(WidePath(link).c_str(), L"файлы\\target.dat",
                                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    const DWORD link_attributes = GetFileAttributesW(WidePath(link).c_str());
    windows_link = windows_link && link_attributes != INVALID_FILE_ATTRIBUTES &&
                   (link_attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!windows_link && link_attributes == INVALID_FILE_ATTRIBUTES && UnderWine()) {
        std::wstring command = L"ln -s файлы/target.dat link.dat";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           WidePath(folder_).c_str(), &startup, &process)) {
            WaitForSingleObject(process.hProcess, INFINITE);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        // Wine's handle of a Unix process can be signalled before the process has run, so the
        // link is waited for (up to 5 s) as well.
        for (int i = 0; i < 100 && GetFileAttributesW(WidePath(link).c_str()) ==
                                        INVALID_FILE_ATTRIBUTES; ++i) {
            Sleep(50);
        }
    }
    const std::optional<FileId> link_id = IdOf(link);
    if (!link_id || link_id != IdOf(target)) {
        GTEST_SKIP() << "this system made no symbolic link (Windows without developer mode or "
                        "the right to make links; Wine without /bin/ln)";
    }

    for (const InputAmounts& inputs : {kSample, kOther}) {
        ExpectSave(link, target, inputs, Way::kRenamed);
        // Still a link: its name leads to the new file, which has no second name.
        EXPECT_EQ(IdOf(link), IdOf(target));
        EXPECT_EQ(IdOf(target).value().links, 1u);
        if (windows_link) {
            EXPECT_NE(GetFileAttributesW(WidePath(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT,
                      0u);
        }
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.dat", "файлы"}));
    EXPECT_EQ(
        std::distance(fs::directory_iterator(FsPath(target_folder)), fs::directory_iterator()), 1)
        << "a temporary left beside the target";
}

}  // namespace
}  // namespace vomb
