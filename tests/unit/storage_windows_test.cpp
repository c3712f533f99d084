// The data file on Windows (run under Wine): what a save keeps of the file it replaces and when it
// renames or rewrites in place, through the wide Win32 file calls, in folders whose names need
// more than the system's code page. The layout and the load's rules are in storage_rules_test.cpp.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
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
    };
    const Case cases[] = {
        {"another hard link", "Налоги 2003.dat", true, std::nullopt},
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
        WriteBytes(data, Pattern(96));
        ASSERT_EQ(ReadBytes(data), Pattern(96));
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
