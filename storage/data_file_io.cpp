#include "storage/data_file_io.h"

#include "storage/file_system.h"

namespace vomb {

using file_system::ExistingFile;
using file_system::FileFacts;
using file_system::Replacement;
using file_system::SystemPath;

std::size_t ReadDataFile(const std::string& path, std::span<std::uint8_t> bytes) noexcept {
    try {
        const SystemPath system_path = file_system::ToSystemPath(path);
        if (system_path.empty()) return 0;
        ExistingFile file = ExistingFile::Open(system_path);
        if (!file.is_open() || !file.facts().regular || file.facts().read_only) return 0;
        return file.Read(bytes);
    } catch (...) {
        return 0;  // no memory for the path
    }
}

void WriteDataFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const SystemPath data_path = file_system::ToSystemPath(path);
    if (data_path.empty()) return;  // no place for the file this run
    file_system::MakeFolderOf(data_path);
    // A symbolic link stays; the file it names gets the new content.
    SystemPath target = file_system::ResolveLinks(data_path);

    ExistingFile old = ExistingFile::Open(target);
    switch (old.state()) {
        case ExistingFile::State::kRefused:
            return;  // read-only, denied, or held by a program that shares it with nobody
        case ExistingFile::State::kMissing:
            break;
        case ExistingFile::State::kFound: {
            const FileFacts& facts = old.facts();
            if (!facts.regular || facts.read_only) return;
            // A rename would cut the other hard links off from the new content.
            if (facts.links > 1) {
                old.RewriteInPlace(bytes);
                return;
            }
            // The rename must happen in the folder of the file itself.
            SystemPath final_path = old.FinalPath();
            if (!final_path.empty()) target = std::move(final_path);
            if (file_system::kOpenFileBlocksRename) old.Close();
            break;
        }
    }
    const bool found = old.state() == ExistingFile::State::kFound;

    switch (
        file_system::ReplaceThroughTemporary(target, bytes, found ? &old.facts().marks : nullptr)) {
        case Replacement::kDone:
        case Replacement::kFailed:
            return;
        case Replacement::kNoTemporary:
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
        ExistingFile now = ExistingFile::Open(target);
        if (!now.is_open() || !now.facts().regular || now.facts().read_only ||
            now.facts().identity != old.facts().identity) {
            return;
        }
        old = std::move(now);
    }
    old.RewriteInPlace(bytes);
}

}  // namespace vomb
