#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/src/update/expected.hpp"
#include "shell/src/update/version.hpp"

namespace zenmora::shell::update {

// A manifest larger than this is refused unread; the real one is a few hundred bytes.
inline constexpr std::size_t maxManifestBytes = 64 * 1024;
inline constexpr int maxManifestDepth = 16;

// What a manifest offers this installation: the release and where its signed archive lies.
struct Offer {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pubDate;
    std::string url;
    std::string signature;
    nlohmann::json manifest;
};

// The platform keys of this build, in the order they are looked up: the self-contained installation
// directory first, then the plain platform.
std::array<std::string, 2> platformKeys();

// True for an RFC 3339 date-time such as 2025-02-28T10:00:00Z or 2025-02-28T10:00:00.5+05:30: a
// real calendar date, a time of day (a leap second allowed), and 'Z' or a numeric offset.
bool isRfc3339DateTime(std::string_view text);

// Reads a manifest the update endpoint answered and checks it field by field. The result is
// nothing when the offered version is not newer than `current`, the offer otherwise; a manifest
// that does not hold together, or has no archive for `keys`, is an error.
Expected<std::optional<Offer>> readManifest(std::string_view body, const Version& current,
                                            std::span<const std::string> keys);

}  // namespace zenmora::shell::update
