// The data file on Windows (run under Wine): the same 96 bytes and rules as on Linux, through the
// wide Win32 file calls, in folders whose names need more than the system's code page.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

TEST_F(WindowsStorageTest, SaveWritesTheLinuxLayoutAndLoadGivesEveryBitPatternBack) {
    for (const InputAmounts& inputs : {kSample, kOther}) {
        SavedInputs saved;
        StoreSavedInputs(data_, saved, inputs);
        const ByteVector bytes = ReadBytes(data_);
        ASSERT_EQ(bytes.size(), SavedInputs::kSize);
        EXPECT_EQ(bytes, Expected(inputs, Amount(0)));
        SavedInputs next_run;
        const auto loaded = LoadSavedInputs(data_, next_run);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, inputs);
    }
    // The first slot byte by byte, least significant first: the largest count.
    const ByteVector bytes = ReadBytes(data_);
    EXPECT_EQ(ByteVector(bytes.begin(), bytes.begin() + 8),
              (ByteVector{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Налоги 2003.dat"});
}

// Short files load nothing but give their bytes to the record; longer ones load from their first
// 96; the reserved slot read from the file goes back into it at the next save.
TEST_F(WindowsStorageTest, FileSizesDecideTheLoadAndSlot3IsCarried) {
    for (const std::size_t size : {0u, 1u, 31u, 32u, 95u, 96u, 97u, 200u}) {
        WriteBytes(data_, Pattern(size));
        SavedInputs record;
        const auto loaded = LoadSavedInputs(data_, record);
        EXPECT_EQ(loaded.has_value(), size >= SavedInputs::kSize) << size;
        const std::size_t read = std::min(size, SavedInputs::kSize);
        EXPECT_TRUE(std::equal(record.bytes.begin(), record.bytes.begin() + read, Pattern(read).begin()))
            << size;
        EXPECT_TRUE(std::all_of(record.bytes.begin() + read, record.bytes.end(),
                                [](std::uint8_t b) { return b == 0; }))
            << size;

        StoreSavedInputs(data_, record, kSample);
        const Amount slot3 = record.Slot(SavedInputs::kReservedSlot);
        EXPECT_EQ(slot3.count() != 0, size >= 25) << size;
        EXPECT_EQ(ReadBytes(data_), Expected(kSample, slot3)) << size;
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"Налоги 2003.dat"});
}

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

}  // namespace
}  // namespace vomb
