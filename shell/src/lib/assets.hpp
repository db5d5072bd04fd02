#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace zenmora::shell {

// One file of the page, embedded in the binary. `path` begins with '/'.
struct EmbeddedAsset {
    std::string_view path;
    const unsigned char* data;
    std::size_t size;
};

// The page embedded at build time (generated).
std::span<const EmbeddedAsset> embeddedPage();

struct ResolvedAsset {
    const EmbeddedAsset* asset;
    std::string_view contentType;
};

// The asset a request path names: the query and fragment are dropped and "/" means "/index.html".
// Only paths in the table resolve, so no request reaches outside the page.
std::optional<ResolvedAsset> resolveAsset(std::span<const EmbeddedAsset> assets, std::string_view requestPath);

std::string_view contentTypeFor(std::string_view path);

}  // namespace zenmora::shell
