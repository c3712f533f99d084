// The rules of the saved inputs file that hold on every system: the data file's path, its byte
// layout, what a load takes from files of every size, and slot 3 carried from one run to the next.
// Built and run on each system; every file is made through the storage code or the standard
// library in a temporary folder whose name needs more than the system's code page.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/data_path.h"
#include "storage/patience.h"
#include "storage/saved_inputs.h"
#include "tests/unit/storage_test_support.h"

namespace vomb::storage_test {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The wait for another program that holds the data file, over attempts that a test makes busy

// Attempts that are busy `busy_for` times, then free, made patiently with `budget`: how many were
// made, and the waits between them.
struct Waited {
    int attempts = 0;
    std::vector<milliseconds> waits;
    milliseconds total{0};
};

Waited MakePatiently(milliseconds budget, int busy_for) {
    Waited waited;
    Patience patience(budget);
    const bool free = Patiently(
        patience, [&] { return ++waited.attempts > busy_for; }, [](bool done) { return !done; },
        [&](milliseconds wait) {
            waited.waits.push_back(wait);
            waited.total += wait;
        });
    EXPECT_EQ(free, waited.attempts > busy_for);
    return waited;
}

TEST(PatienceTest, WaitsGrowFromTenMillisecondsAndStopAtTheBudget) {
    using ms = milliseconds;
    struct Case {
        milliseconds budget;
        int busy_for;
        int attempts;
        std::vector<milliseconds> waits;
    };
    const Case cases[] = {
        {Patience::kSave, 0, 1, {}},                    // free at once: no wait
        {Patience::kSave, 2, 3, {ms(10), ms(20)}},      // let go after two tries
        {Patience::kSave, 1000,                        // never lets go: one second in all
         9, {ms(10), ms(20), ms(40), ms(80), ms(160), ms(250), ms(250), ms(190)}},
        {Patience::kLoad, 1000, 13,
         {ms(10), ms(20), ms(40), ms(80), ms(160), ms(250), ms(250), ms(250), ms(250), ms(250),
          ms(250), ms(190)}},
        {ms(0), 1000, 1, {}},                           // no patience: one attempt only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.budget.count() << " ms, busy " << c.busy_for);
        const Waited waited = MakePatiently(c.budget, c.busy_for);
        EXPECT_EQ(waited.attempts, c.attempts);
        EXPECT_EQ(waited.waits, c.waits);
        EXPECT_LE(waited.total, c.budget);
    }
}

// One patience shared by the steps of a save: what the first step waited, the next cannot.
TEST(PatienceTest, StepsShareOneBudget) {
    Patience patience(Patience::kSave);
    milliseconds total{0};
    const auto sleep = [&](milliseconds wait) { total += wait; };
    int first = 0;
    Patiently(
        patience, [&] { return ++first > 3; }, [](bool done) { return !done; }, sleep);
    int second = 0;
    Patiently(
        patience, [&] { return ++second, false; }, [](bool done) { return !done; }, sleep);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(total, Patience::kSave);
    EXPECT_EQ(second, 6);  // 70 ms were spent before it: 80, 160, 250, 250, 190 remain
}

// ---------------------------------------------------------------------------------------------
// The data file's path

TEST(DataPathTest, DropsOnlyTheExtensionOfTheFileName) {
    struct Case {
        const char* program;
        const char* data_file;
    };
    const Case cases[] = {
        {"/opt/tools/taxes.exe", "/opt/tools/taxes.dat"},
        {"/opt/my.apps/calc.old.exe", "/opt/my.apps/calc.old.dat"},
        {"/usr/bin/calc", "/usr/bin/calc.dat"},
        {"/opt/my.apps/calc", "/opt/my.apps/calc.dat"},  // a dot in a folder only
        {"/opt/a.b/c.d/vomb", "/opt/a.b/c.d/vomb.dat"},
        {"/opt/tools/taxes.", "/opt/tools/taxes.dat"},  // an empty extension is still dropped
        {"taxes.exe", "taxes.dat"},                     // no folder at all
        {"calc", "calc.dat"},
        // Written with backslashes, as on the system the file layout comes from; the dot rule
        // gives the same answers there.
        {"D:\\Tools\\taxes.exe", "D:\\Tools\\taxes.dat"},
        {"D:\\my.apps\\calc.old.exe", "D:\\my.apps\\calc.old.dat"},
        {"D:\\bin\\calc", "D:\\bin\\calc.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(DataFilePath(c.program), c.data_file);
    }
    EXPECT_EQ(DataPathBase("/opt/my.apps/calc.old.exe"), "/opt/my.apps/calc.old");
}

TEST(DataPathTest, UserDataFileLiesInTheDataHomeAndIsNamedAfterTheProgram) {
    struct Case {
        const char* program;
        const char* xdg_data_home;
        const char* home;
        const char* data_file;
    };
    const Case cases[] = {
        {"/usr/bin/vomb", "", "/home/ann", "/home/ann/.local/share/vomb/vomb.dat"},
        {"/usr/bin/vomb", "/data/ann", "/home/ann", "/data/ann/vomb/vomb.dat"},
        {"/usr/bin/vomb", "/data/ann/", "/home/ann/", "/data/ann/vomb/vomb.dat"},
        {"/opt/my.apps/calc.old.exe", "", "/home/ann/", "/home/ann/.local/share/vomb/calc.old.dat"},
        // A relative data home is ignored; a relative or missing home gives no file at all.
        {"/usr/bin/vomb", "data", "/home/ann", "/home/ann/.local/share/vomb/vomb.dat"},
        {"/usr/bin/vomb", "/data/ann", "", "/data/ann/vomb/vomb.dat"},
        {"/usr/bin/vomb", "", "", ""},
        {"/usr/bin/vomb", "data", "home/ann", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " XDG_DATA_HOME=" + c.xdg_data_home +
                     " HOME=" + c.home);
        EXPECT_EQ(UserDataFilePath(c.program, c.xdg_data_home, c.home), c.data_file);
    }
}

// The join every system's user data folder goes through, Windows' application data folder too.
TEST(DataPathTest, DataFileInFolderJoinsFolderVombAndTheProgramsName) {
    struct Case {
        const char* program;
        const char* folder;
        const char* data_file;
    };
    const Case cases[] = {
        {"/usr/bin/vomb", "/home/ann/.local/share", "/home/ann/.local/share/vomb/vomb.dat"},
        {"/usr/bin/vomb", "/data/ann/", "/data/ann/vomb/vomb.dat"},
        {"C:/Program Files/vomb/vomb.exe", "C:/Users/Иван/AppData/Roaming",
         "C:/Users/Иван/AppData/Roaming/vomb/vomb.dat"},
        {"D:/my.apps/копия.old.exe", "C:/Users/ann/AppData/Roaming",
         "C:/Users/ann/AppData/Roaming/vomb/копия.old.dat"},
        {"taxes", "/srv/data", "/srv/data/vomb/taxes.dat"},  // a program without a folder
        {"/usr/bin/vomb", "", ""},                           // no data folder: no file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " in " + c.folder);
        EXPECT_EQ(DataFileInFolder(c.program, c.folder), c.data_file);
    }
}

// ---------------------------------------------------------------------------------------------
// The data file through the storage code

class SavedInputsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cyrillic letters and a space, as in a user's own folder of documents.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
            const fs::path folder =
                fs::temp_directory_path() /
                PathOf("vomb-rules-" + std::to_string(random()) + " Мои документы");
            if (fs::create_directory(folder)) folder_ = Utf8Of(folder);
        }
        ASSERT_FALSE(folder_.empty());
        data_ = folder_ + "/taxes.dat";
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(PathOf(folder_), ignored);
    }

    // The names in the test folder, sorted: shows a temporary left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(PathOf(folder_))) {
            names.push_back(Utf8Of(entry.path().filename()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder_;
    std::string data_;
};

// ---------------------------------------------------------------------------------------------
// Byte layout

TEST_F(SavedInputsTest, SaveWritesTwelveLittleEndianSlotsWithTheReservedOneZero) {
    SavedInputs record;
    StoreSavedInputs(data_, record, kSample);

    // clang-format off
    const ByteVector expected = {
        0x10, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // pribil   1,00
        0x80, 0xA9, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,  // np      24,00
        0x9C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // mb      -0,01
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // reserved
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // nds
        0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // vicheti
        0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // scpf
        0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // ncpf
        0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // esv
        0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // c1p
        0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // c2p
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // c3p
    };
    // clang-format on
    EXPECT_EQ(ReadFile(data_), expected);
    EXPECT_EQ(Expected(kSample, kZeroSlot), expected);  // the helper the other tests rely on
    EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
}

TEST_F(SavedInputsTest, SaveThenLoadGivesBackEveryBitPattern) {
    for (const InputAmounts& inputs : {kSample, kExtremes}) {
        SavedInputs saved;
        StoreSavedInputs(data_, saved, inputs);
        SavedInputs next_run;
        const auto loaded = LoadSavedInputs(data_, next_run);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, inputs);
        EXPECT_EQ(next_run.bytes, saved.bytes);
    }
}

// The same 96 bytes from every system, for any inputs; the largest count's bytes are all 0xFF but
// the most significant, which comes last.
TEST_F(SavedInputsTest, SaveWritesOneLayoutOnEverySystemAndLoadGivesEveryBitPatternBack) {
    const InputAmounts other = {Amount::Max(), Amount::Min(), Amount(-1), Amount(0),
                                Amount(1),     Amount(2),     Amount(3),  Amount(4),
                                Amount(5),     Amount(6),     Amount(7)};
    for (const InputAmounts& inputs : {kSample, other}) {
        SavedInputs saved;
        StoreSavedInputs(data_, saved, inputs);
        const ByteVector bytes = ReadFile(data_);
        ASSERT_EQ(bytes.size(), SavedInputs::kSize);
        EXPECT_EQ(bytes, Expected(inputs, kZeroSlot));
        SavedInputs next_run;
        const auto loaded = LoadSavedInputs(data_, next_run);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, inputs);
    }
    const ByteVector bytes = ReadFile(data_);
    EXPECT_EQ(ByteVector(bytes.begin(), bytes.begin() + 8),
              (ByteVector{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
}

// ---------------------------------------------------------------------------------------------
// Load, and slot 3 from one run to the next

// One run per file size: the load counts only with 96 bytes or more, the record takes the file's
// bytes as far as it reaches (a fresh record stays zero beyond them), and the next save writes
// exactly 96 bytes with the old file's bytes 24..31 (as far as the file reached) in slot 3.
TEST_F(SavedInputsTest, FileSizesDecideTheLoadAndTheSaveKeepsWhatWasReadIntoSlot3) {
    struct Case {
        std::size_t size;
        bool loads;
        ByteVector slot3_after_save;
    };
    const ByteVector slot3_of_file = Counting(8, 24);
    const Case cases[] = {
        {0, false, kZeroSlot},
        {1, false, kZeroSlot},
        {28, false, {24, 25, 26, 27, 0, 0, 0, 0}},  // a file that ends inside slot 3
        {31, false, {24, 25, 26, 27, 28, 29, 30, 0}},
        {32, false, slot3_of_file},
        {40, false, slot3_of_file},
        {95, false, slot3_of_file},
        {96, true, slot3_of_file},
        {97, true, slot3_of_file},
        {100, true, slot3_of_file},
        {200, true, slot3_of_file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file of " + std::to_string(c.size) + " bytes");
        WriteFile(data_, Counting(c.size));
        const std::size_t reached = std::min(c.size, SavedInputs::kSize);
        // Every byte of the record tells whether the load put it there: a one-byte file's 0 too.
        SavedInputs marked;
        marked.bytes.fill(0xEE);
        EXPECT_EQ(LoadSavedInputs(data_, marked).has_value(), c.loads);
        SavedInputs record;
        const auto loaded = LoadSavedInputs(data_, record);
        for (std::size_t i = 0; i < SavedInputs::kSize; ++i) {
            const bool read = i < reached;
            EXPECT_EQ(marked.bytes[i], read ? i : 0xEE) << "offset " << i;
            EXPECT_EQ(record.bytes[i], read ? i : 0) << "offset " << i;
        }
        ASSERT_EQ(loaded.has_value(), c.loads);
        if (c.loads) {
            // The eleven inputs skip slot 3: nds comes from offset 32, c3p from offset 88.
            EXPECT_EQ((*loaded)[0].count(), 0x0706050403020100);
            EXPECT_EQ((*loaded)[2].count(), 0x1716151413121110);
            EXPECT_EQ((*loaded)[3].count(), 0x2726252423222120);
            EXPECT_EQ((*loaded)[10].count(), 0x5F5E5D5C5B5A5958);
        }
        StoreSavedInputs(data_, record, kSample);
        EXPECT_EQ(ReadFile(data_), Expected(kSample, c.slot3_after_save));
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"taxes.dat"});
}

TEST_F(SavedInputsTest, ShortFileReplacesOnlyTheBytesItHas) {
    WriteFile(data_, Counting(40));
    SavedInputs record;
    record.bytes.fill(0xEE);
    EXPECT_FALSE(LoadSavedInputs(data_, record).has_value());
    for (std::size_t i = 0; i < record.bytes.size(); ++i) {
        EXPECT_EQ(record.bytes[i], i < 40 ? i : 0xEE) << "offset " << i;
    }
}

TEST_F(SavedInputsTest, NonZeroSlot3SurvivesEveryLaterRun) {
    const ByteVector reserved = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x84};
    WriteFile(data_, Expected(kExtremes, reserved));
    for (const InputAmounts& inputs : {kSample, kExtremes, kSample}) {
        SavedInputs record;  // a new run starts from a zero record
        ASSERT_TRUE(LoadSavedInputs(data_, record).has_value());
        StoreSavedInputs(data_, record, inputs);
        EXPECT_EQ(ReadFile(data_), Expected(inputs, reserved));
    }
}

}  // namespace
}  // namespace vomb::storage_test
