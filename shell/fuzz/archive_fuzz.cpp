// Release archives are unpacked only after their signature verified, but the unpacker must hold on
// its own: any bytes give an error or a release folder, and nothing lands outside the directory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "shell/src/update/archive.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    using namespace zenmora::shell::update;
    static const fs::path base = [] {
        std::string pattern = (fs::temp_directory_path() / "zenmora-archive-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path{pattern};
    }();
    const fs::path into = base / "into";
    fs::remove_all(base);
    fs::create_directories(into);
    const auto unpacked = unpackRelease(std::span{data, size}, into, UnpackLimits{1 << 20, 200});
    if (unpacked.ok() && unpacked.value().folder.parent_path() != into) std::abort();
    // Only the one directory may exist in the base.
    for (const auto& entry : fs::directory_iterator(base))
        if (entry.path() != into) std::abort();
    fs::remove_all(base);
    return 0;
}
