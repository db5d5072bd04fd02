#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenmora::shell::update {

// A semantic version (semver.org 2.0.0): major.minor.patch, an optional pre-release after '-' and
// optional build metadata after '+', which takes no part in the order.
struct Version {
    unsigned long long major = 0;
    unsigned long long minor = 0;
    unsigned long long patch = 0;
    std::vector<std::string> preRelease;  // dot-separated identifiers
    std::string build;

    std::string text() const;
};

// The version written in `text`, or nothing when it is not a semantic version. Leading zeros,
// empty identifiers, a leading 'v' and numbers beyond 64 bits are refused.
std::optional<Version> parseVersion(std::string_view text);

// Semantic-version precedence: numbers numerically, a release above its pre-releases, pre-release
// identifiers one by one (numbers below words, numbers numerically, words in ASCII order, a longer
// list above its own prefix).
std::strong_ordering compareVersions(const Version& a, const Version& b);

}  // namespace zenmora::shell::update
