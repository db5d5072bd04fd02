/*
 * Finds the embedded file a request path names and pairs it with the content type to serve it as.
 * resolveAsset cuts the path down, looks for an exact match in the caller's table and takes the
 * type from contentTypeFor.
 */
#include "shell/src/lib/assets.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace zenmora::shell {

std::string_view contentTypeFor(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
    }};
    // Looks for the dot in the last path segment alone: "/v1.2/readme" has no extension, and
    // "/app.js.map" counts as ".map". The comparison is case-sensitive, so ".PNG" falls through to
    // the default type.
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string_view extension = name.substr(dot);
        for (const auto& [suffix, type] : types)
            if (suffix == extension) return type;
    }
    return "application/octet-stream";
}

std::optional<ResolvedAsset> resolveAsset(std::span<const EmbeddedAsset> assets, std::string_view requestPath) {
    std::string_view path = requestPath.substr(0, requestPath.find_first_of("?#"));
    if (path.empty() || path == "/") path = "/index.html";
    const auto found = std::find_if(assets.begin(), assets.end(),
                                    [path](const EmbeddedAsset& asset) { return asset.path == path; });
    if (found == assets.end()) return std::nullopt;
    // Points into the caller's table, so the table must outlive the result.
    return ResolvedAsset{&*found, contentTypeFor(path)};
}

}  // namespace zenmora::shell
