/*
 * Turns the build's preprocessor definitions into the update settings for the running version, and
 * makes the user agent text. Compilation stops unless an endpoint and a public key are defined;
 * the CA file and the archive limit have fallbacks.
 */
#include "shell/src/update/build_settings.hpp"

#include "shell/src/update/manifest.hpp"

#ifndef ZM_UPDATE_ENDPOINT
#error "ZM_UPDATE_ENDPOINT must be defined (empty for a build without an update source)"
#endif
#ifndef ZM_UPDATE_PUBLIC_KEY
#error "ZM_UPDATE_PUBLIC_KEY must be defined"
#endif
#ifndef ZM_UPDATE_CA_FILE
#define ZM_UPDATE_CA_FILE ""
#endif
#ifndef ZM_UPDATE_MAX_ARCHIVE_BYTES
#define ZM_UPDATE_MAX_ARCHIVE_BYTES (256ull * 1024 * 1024)
#endif

namespace zenmora::shell::update {

Settings builtInSettings(std::string currentVersion) {
    Settings settings;
    settings.endpoint = ZM_UPDATE_ENDPOINT;
    settings.publicKey = ZM_UPDATE_PUBLIC_KEY;
    settings.caFile = ZM_UPDATE_CA_FILE;
    settings.currentVersion = std::move(currentVersion);
    // With the fallback of 256 MiB the unpack limit becomes 1 GiB, multiplied in 64 bits.
    settings.maxArchiveBytes = static_cast<std::size_t>(ZM_UPDATE_MAX_ARCHIVE_BYTES);
    // An installation may unpack to four times its archive.
    settings.unpackLimits.maxBytes = static_cast<std::uint64_t>(settings.maxArchiveBytes) * 4;
    return settings;
}

std::string userAgent(const std::string& currentVersion) {
    // back() needs platformKeys() to hold at least one key.
    return "Zenmora/" + currentVersion + " (" + platformKeys().back() + ")";
}

}  // namespace zenmora::shell::update
