// Arbitrary bytes as the column-assignment file, and arbitrary headings: reading it never
// fails, and a correction once remembered is recalled for exactly those headings.
#include "batch/mapping.h"
#include "platform/atomic_file.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// On a memory file system when there is one: every remembered correction is a synced write.
std::filesystem::path folder() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        std::filesystem::path d = base / ("mivo_mapping_fuzz." + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

} // namespace

// Input: the file's bytes, a NUL, then the headings separated by NUL bytes (at least one).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    if (split == std::string_view::npos)
        return 0;
    std::vector<std::string> header;
    for (std::size_t start = split + 1; start <= bytes.size();) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        header.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    const std::filesystem::path file = folder() / std::string(batch::MappingMemory::kFileName);
    mivo::writeFileAtomically(file, bytes.substr(0, split));
    const batch::MappingMemory memory(file);

    const batch::Mapping before = batch::mappingFor(memory, header);
    if (before.size() != header.size())
        std::abort();
    // A correction: every column shifted to the next kind.
    batch::Mapping corrected;
    for (std::size_t i = 0; i < header.size(); ++i)
        corrected.push_back(static_cast<batch::Column>((static_cast<int>(before[i]) + 1 + i) %
                                                       batch::kColumnKinds));
    try {
        memory.remember(header, corrected);
    } catch (const mivo::FileError&) {
        return 0; // a file over its limit: refused, the old one kept
    }
    if (memory.recall(header) != corrected)
        std::abort();
    return 0;
}
