// The entry of a fuzz target built without libFuzzer: runs the target on every file named on the
// command line (folders are read file by file), then, with --mutations=N, on N seeded random
// mutations of each file, so that a build without clang still explores around the seed corpus.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

void Run(const Bytes& input) {
    // A copy of exactly the input's size, so that AddressSanitizer sees any read beyond it.
    const auto copy = std::make_unique<std::uint8_t[]>(input.size());
    std::copy(input.begin(), input.end(), copy.get());
    LLVMFuzzerTestOneInput(copy.get(), input.size());
}

// Characters that matter to the targets' parsers, so that mutations are more than noise.
constexpr std::string_view kInteresting = "0123456789,.+-eE \t\n9";

Bytes Mutate(Bytes input, std::mt19937_64& random) {
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        const auto byte =
            random() % 2 == 0
                ? static_cast<std::uint8_t>(random())
                : static_cast<std::uint8_t>(kInteresting[random() % kInteresting.size()]);
        switch (random() % 4) {
            case 0:
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), byte);
                break;
            case 1:
                if (at < input.size()) input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 2:
                if (at < input.size()) input[at] = byte;
                break;
            default:  // repeat a stretch: long digit strings and many fields
                if (!input.empty()) {
                    const std::size_t from = random() % input.size();
                    const std::size_t length =
                        1 + random() % std::min<std::size_t>(input.size() - from, 16);
                    const Bytes stretch(input.begin() + static_cast<std::ptrdiff_t>(from),
                                        input.begin() + static_cast<std::ptrdiff_t>(from + length));
                    input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), stretch.begin(),
                                 stretch.end());
                }
                break;
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    long mutations = 0;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.rfind("--mutations=", 0) == 0) {
            mutations = std::strtol(argv[i] + 12, nullptr, 10);
        } else if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
        } else {
            files.emplace_back(arg);
        }
    }
    // Directory order differs between machines; sorted, a mutation run is the same everywhere.
    std::sort(files.begin(), files.end());

    std::vector<Bytes> inputs;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s [--mutations=N] FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    for (const Bytes& input : inputs) Run(input);

    std::mt19937_64 random(1);
    long runs = static_cast<long>(inputs.size());
    for (const Bytes& input : inputs) {
        for (long m = 0; m < mutations; ++m, ++runs) Run(Mutate(input, random));
    }
    std::printf("%ld inputs run (%zu files, %ld mutations each)\n", runs, inputs.size(), mutations);
    return 0;
}
