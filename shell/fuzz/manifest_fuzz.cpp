// Update manifests come from the network: any bytes must give an error, nothing, or an offer that
// is newer than the running version and names an https archive, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/src/update/manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenmora::shell::update;
    static const Version running = *parseVersion("0.1.4");
    static const auto keys = platformKeys();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = readManifest(text, running, keys);
    if (read.ok() && read.value()) {
        const Offer& offer = *read.value();
        const auto version = parseVersion(offer.version);
        if (!version || compareVersions(*version, running) <= 0) std::abort();
        if (!offer.url.starts_with("https://")) std::abort();
        if (offer.pubDate && !isRfc3339DateTime(*offer.pubDate)) std::abort();
    }
    return 0;
}
