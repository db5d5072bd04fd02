/*
 * Checks how request paths are matched to files built into the program, and which content type
 * each file gets. A small table of three assets stands in for the real page. The expected results
 * show that matching is exact once the query and fragment are gone.
 */
#include "shell/src/lib/assets.hpp"

#include <gtest/gtest.h>

#include <array>

namespace zenmora::shell {
namespace {

const unsigned char indexBytes[] = "<!doctype html>";
const unsigned char scriptBytes[] = "export {}";
const unsigned char wasmBytes[] = {0, 'a', 's', 'm'};
// The two texts are string literals, whose terminating null is not part of the file, hence the -
// 1. The wasm bytes are a plain list and count in full.
const std::array<EmbeddedAsset, 3> page{{
    {"/index.html", indexBytes, sizeof indexBytes - 1},
    {"/assets/index-3f2a.js", scriptBytes, sizeof scriptBytes - 1},
    {"/assets/core.wasm", wasmBytes, sizeof wasmBytes},
}};

TEST(PageAssets, RequestPathsResolveToEmbeddedFilesOnly) {
    struct Case {
        const char* request;
        const char* path;  // nullptr: not found
        const char* type;
    };
    // Both "/" and the empty path mean the index page. A path with ".." is not resolved even where
    // it would lead to an existing asset, letter case matters, and a name without its leading
    // slash is not found.
    const Case cases[] = {
        {"/", "/index.html", "text/html; charset=utf-8"},
        {"", "/index.html", "text/html; charset=utf-8"},
        {"/index.html", "/index.html", "text/html; charset=utf-8"},
        {"/index.html?x=1#top", "/index.html", "text/html; charset=utf-8"},
        {"/?lang=uk", "/index.html", "text/html; charset=utf-8"},
        {"/assets/index-3f2a.js", "/assets/index-3f2a.js", "text/javascript; charset=utf-8"},
        {"/assets/core.wasm", "/assets/core.wasm", "application/wasm"},
        {"/assets/../index.html", nullptr, nullptr},
        {"/../../etc/passwd", nullptr, nullptr},
        {"/missing.js", nullptr, nullptr},
        {"/INDEX.HTML", nullptr, nullptr},
        {"index.html", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const auto resolved = resolveAsset(page, c.request);
        if (c.path == nullptr) {
            EXPECT_FALSE(resolved.has_value());
            continue;
        }
        // Ends the test here if nothing was found, since the lines below dereference the result.
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(resolved->asset->path, c.path);
        EXPECT_EQ(resolved->contentType, c.type);
    }
}

TEST(PageAssets, ContentTypes) {
    EXPECT_EQ(contentTypeFor("/a/style.css"), "text/css; charset=utf-8");
    EXPECT_EQ(contentTypeFor("/lotus.svg"), "image/svg+xml");
    EXPECT_EQ(contentTypeFor("/fonts/x.woff2"), "font/woff2");
    EXPECT_EQ(contentTypeFor("/catalog.json"), "application/json");
    EXPECT_EQ(contentTypeFor("/noextension"), "application/octet-stream");
    // The dot belongs to the directory, so the last path component has no extension.
    EXPECT_EQ(contentTypeFor("/dir.js/file"), "application/octet-stream");
}

}  // namespace
}  // namespace zenmora::shell
