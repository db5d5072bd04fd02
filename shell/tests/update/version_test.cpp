/*
 * Pins down how version texts are parsed and ordered: which texts are accepted, which of two
 * versions is lower, and what build metadata changes. Parsing gives an empty optional for a
 * malformed text, so the tests check for a value or use a known valid text before comparing.
 */
#include "shell/src/update/version.hpp"

#include <gtest/gtest.h>

namespace zenmora::shell::update {
namespace {

TEST(Version, ReadsOnlySemanticVersions) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"0.1.4", true},
        {"1.0.0-alpha.1", true},
        {"1.0.0-x-y-z.--", true},
        {"1.0.0+20130313144700", true},
        {"1.0.0-beta+exp.sha.5114f85", true},
        {"18446744073709551615.0.0", true},
        {"18446744073709551616.0.0", false},  // beyond 64 bits
        {"1.0", false},
        {"1.0.0.0", false},
        {"v1.0.0", false},
        {"01.0.0", false},
        {"1.0.0-01", false},  // a numeric pre-release identifier with a leading zero
        {"1.0.0-", false},
        {"1.0.0-a..b", false},
        {"1.0.0+", false},
        {"1.0.0-ä", false},
        {" 1.0.0", false},
        {"", false},
        {"1.-1.0", false},
    };
    for (const Case& c : cases) {
        // Names the text in a failure message, since the loop shares one expectation.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseVersion(c.text).has_value(), c.valid);
    }
}

TEST(Version, OrdersBySemanticPrecedence) {
    // semver.org's own chain, each below the next, plus numbers that differ in length.
    const char* ascending[] = {"0.1.4",       "0.1.5",        "0.2.0",        "0.10.0",      "1.0.0-alpha",
                               "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
                               "1.0.0-rc.1",  "1.0.0",        "2.0.0",        "10.0.0"};
    // Compares neighbours in both directions, which also catches a comparison that ignores its
    // argument order. Numbers compare by value, so 0.10.0 stands above 0.2.0, and a numeric
    // identifier ranks below a word, so alpha.1 precedes alpha.beta.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        SCOPED_TRACE(std::string{ascending[i]} + " < " + ascending[i + 1]);
        const auto lower = parseVersion(ascending[i]);
        const auto higher = parseVersion(ascending[i + 1]);
        ASSERT_TRUE(lower && higher);
        EXPECT_TRUE(compareVersions(*lower, *higher) < 0);
        EXPECT_TRUE(compareVersions(*higher, *lower) > 0);
    }
}

TEST(Version, IgnoresBuildMetadataInTheOrder) {
    EXPECT_TRUE(compareVersions(*parseVersion("1.0.0+a"), *parseVersion("1.0.0+b")) == 0);
    // The metadata is ignored in comparisons but kept in the text.
    EXPECT_EQ(parseVersion("1.0.0-rc.1+build.5")->text(), "1.0.0-rc.1+build.5");
}

}  // namespace
}  // namespace zenmora::shell::update
