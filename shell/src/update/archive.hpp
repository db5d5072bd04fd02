#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "shell/src/lib/outcome.hpp"
#include "shell/src/update/expected.hpp"

namespace zenmora::shell::update {

// What an unpacked release may grow to: a bound on the bytes written and on the entries, so an
// archive cannot fill the disk however well it compresses.
struct UnpackLimits {
    std::uint64_t maxBytes = 1024ull * 1024 * 1024;
    std::size_t maxEntries = 20000;
};

struct UnpackedRelease {
    std::string version;           // from the folder's name
    std::filesystem::path folder;  // <into>/zenmora-<version>
};

// The folder at the root of a release archive: "zenmora-" and a semantic version.
bool isReleaseFolderName(std::string_view name);

// Unpacks a release archive (a gzip-compressed tar) into the empty directory `into`. Its root must
// hold exactly one folder, zenmora-<version>/. Refused, with nothing left behind that the caller
// does not remove with `into`: absolute paths, "..", links that leave the folder (every symbolic
// link must be relative without ".."; a hard link must name a file unpacked before it), device
// files, FIFOs and sockets, set-user-ID and set-group-ID bits, and anything beyond `limits`.
// Nothing is written through a symbolic link. Group and world write bits are dropped.
Expected<UnpackedRelease> unpackRelease(std::span<const std::uint8_t> archive, const std::filesystem::path& into,
                                        const UnpackLimits& limits = {});

// An installation directory: bin/zenmora, an executable regular file, and the installation marker
// share/zenmora/installation, a regular file, with the rest beside them.
Outcome checkInstallationDirectory(const std::filesystem::path& directory);

// A release to install: an installation directory that also carries the program's web module,
// bin/zenmora-web.so, a regular file. The program starts without its windows when the module is
// missing, so such a release must not replace a working installation. (An installation from
// before the module existed is still one to replace.)
Outcome checkReleaseDirectory(const std::filesystem::path& directory);

inline constexpr std::string_view installationMarker = "share/zenmora/installation";

}  // namespace zenmora::shell::update
