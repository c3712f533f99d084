#include "storage/data_file_io.h"

#include <thread>

#include "storage/file_system.h"

namespace vomb {

using file_system::ExistingFile;
using file_system::FileFacts;
using file_system::Replacement;
using file_system::SystemPath;

namespace {

// Opens the file at `path`, waiting while another program holds it.
ExistingFile OpenPatiently(const SystemPath& path, Patience& patience, SleepFunction sleep) {
    return Patiently(
        patience, [&] { return ExistingFile::Open(path); },
        [](const ExistingFile& file) { return file.state() == ExistingFile::State::kBusy; },
        sleep);
}

}  // namespace

void SleepFor(milliseconds wait) noexcept {
    std::this_thread::sleep_for(wait);
}

DataFileRead ReadDataFile(const std::string& path, std::span<std::uint8_t> bytes,
                          SleepFunction sleep) noexcept {
    using Status = ExistingFile::ReadAnswer::Status;
    // One attempt: the open and the read, either of which another program may hold up for now.
    struct Attempt {
        DataFileRead read;
        bool busy = false;
    };
    try {
        const SystemPath system_path = file_system::ToSystemPath(path);
        if (system_path.empty()) return {};
        Patience patience(Patience::kLoad);
        const Attempt last = Patiently(
            patience,
            [&]() -> Attempt {
                ExistingFile file = ExistingFile::Open(system_path);
                switch (file.state()) {
                    case ExistingFile::State::kMissing:
                    case ExistingFile::State::kRefused:
                        return {};
                    case ExistingFile::State::kBusy:
                        return {{.unreadable = true}, true};
                    case ExistingFile::State::kFailed:
                        return {{.unreadable = true}};
                    case ExistingFile::State::kFound:
                        break;
                }
                if (!file.facts().regular || file.facts().read_only) return {};
                const ExistingFile::ReadAnswer answer = file.Read(bytes);
                switch (answer.status) {
                    case Status::kRead:
                        return {{.count = answer.count}};
                    case Status::kBusy:
                        return {{.unreadable = true}, true};
                    case Status::kFailed:
                        break;
                }
                return {{.unreadable = true}};
            },
            [](const Attempt& attempt) { return attempt.busy; }, sleep);
        return last.read;
    } catch (...) {
        // No memory for the path: whether a file is there is unknown, so it must be kept.
        return {.unreadable = true};
    }
}

void WriteDataFile(const std::string& path, std::span<const std::uint8_t> bytes,
                   SleepFunction sleep) {
    const SystemPath data_path = file_system::ToSystemPath(path);
    if (data_path.empty()) return;  // no place for the file this run
    file_system::MakeFolderOf(data_path);
    // A symbolic link stays; the file it names gets the new content.
    SystemPath target = file_system::ResolveLinks(data_path);

    // One patience for the whole save, however its steps share it.
    Patience patience(Patience::kSave);
    ExistingFile old = OpenPatiently(target, patience, sleep);
    switch (old.state()) {
        case ExistingFile::State::kRefused:
        case ExistingFile::State::kBusy:
        case ExistingFile::State::kFailed:
            return;  // read-only, denied, held all the while, or unknown: the file stays as it is
        case ExistingFile::State::kMissing:
            break;
        case ExistingFile::State::kFound: {
            const FileFacts& facts = old.facts();
            if (!facts.regular || facts.read_only) return;
            // The rename must happen in the folder of the file itself.
            SystemPath final_path = old.FinalPath();
            if (!final_path.empty()) target = std::move(final_path);
            break;
        }
    }
    file_system::RemoveLeftTemporaries(target);
    const bool found = old.state() == ExistingFile::State::kFound;
    // A rename would cut the other hard links off from the new content, and give the file a new
    // identity without what its owner set on it.
    if (found && (old.facts().links > 1 || old.facts().keeps_itself)) {
        old.RewriteInPlace(bytes);
        return;
    }
    if (found && file_system::kOpenFileBlocksRename) old.Close();

    const Replacement replaced = Patiently(
        patience,
        [&] {
            return file_system::ReplaceThroughTemporary(target, bytes,
                                                        found ? &old.facts().marks : nullptr);
        },
        [](Replacement replacement) { return replacement == Replacement::kBusy; }, sleep);
    switch (replaced) {
        case Replacement::kDone:
        case Replacement::kFailed:
            return;
        case Replacement::kBusy:  // a holder that lets others write but not delete: in place
        case Replacement::kInPlace:
            break;
    }

    // The folder takes no new file, or the file must keep its identity or its owner, or cannot be
    // renamed over: rewrite the data file itself, as a plain save would.
    if (!found) {
        file_system::CreateNew(target, bytes);
        return;
    }
    if (!old.is_open()) {
        // Let go for the rename: only the file checked above may be rewritten.
        ExistingFile now = OpenPatiently(target, patience, sleep);
        if (!now.is_open() || !now.facts().regular || now.facts().read_only ||
            now.facts().identity != old.facts().identity) {
            return;
        }
        old = std::move(now);
    }
    old.RewriteInPlace(bytes);
}

}  // namespace vomb
