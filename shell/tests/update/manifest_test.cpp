/*
 * Checks how the text of an update manifest becomes an offer. readManifest gets the body, the
 * running version and the platform keys, and has three outcomes: an error, success without an
 * offer, or success with one. The tests therefore look at ok() first and at the optional value
 * after it. read() serves manifests built as JSON values, while the refusal table passes raw text,
 * since broken JSON cannot be held in such a value. The last test calls isRfc3339DateTime, the
 * rule for dates, on its own.
 */
#include "shell/src/update/manifest.hpp"

#include <gtest/gtest.h>

namespace zenmora::shell::update {
namespace {

using nlohmann::json;

// Versions in the tests are newer or older in relation to this one: 0.2.0 is offered, 0.1.3 is
// not.
const Version running = *parseVersion("0.1.4");
// The order is the preference: an entry for the first key wins over one for the second, wherever
// they stand in the manifest.
const std::array<std::string, 2> keys{"linux-x86_64-app", "linux-x86_64"};

Expected<std::optional<Offer>> read(const json& manifest) {
    return readManifest(manifest.dump(), running, keys);
}

// The signature is a short placeholder, expected back unchanged in the offer; nothing is verified
// at this stage.
json entry(const std::string& url) {
    return {{"url", url}, {"signature", "c2ln"}};
}

TEST(Manifest, OffersANewerVersionWithItsArchive) {
    const json manifest{{"version", "0.2.0"},
                        {"notes", "Fixes.\nMore fixes."},
                        {"pub_date", "2025-02-28T10:00:00Z"},
                        {"platforms", {{"linux-x86_64-app", entry("https://example.org/zenmora-0.2.0.tar.gz")}}}};
    const auto result = read(manifest);
    ASSERT_TRUE(result.ok()) << result.error();
    // ok() alone does not mean there is an offer, so the optional is checked before it is
    // dereferenced.
    ASSERT_TRUE(result.value());
    const Offer& offer = *result.value();
    EXPECT_EQ(offer.version, "0.2.0");
    EXPECT_EQ(offer.notes, "Fixes.\nMore fixes.");
    EXPECT_EQ(offer.pubDate, "2025-02-28T10:00:00Z");
    EXPECT_EQ(offer.url, "https://example.org/zenmora-0.2.0.tar.gz");
    EXPECT_EQ(offer.signature, "c2ln");
    // The offer keeps the whole parsed document next to the fields taken from it.
    EXPECT_EQ(offer.manifest, manifest);
}

TEST(Manifest, PrefersTheInstallationDirectoryEntry) {
    struct Case {
        const char* name;
        json platforms;
        const char* url;
    };
    // In the first row the plain key is listed first and the -app entry still has to win. In the
    // last row the entry for another system is passed over instead of being an error.
    const Case cases[] = {
        {"both", {{"linux-x86_64", entry("https://a/plain")}, {"linux-x86_64-app", entry("https://a/app")}}, "https://a/app"},
        {"plain only", {{"linux-x86_64", entry("https://a/plain")}}, "https://a/plain"},
        {"others beside", {{"darwin-x86_64", entry("https://a/mac")}, {"linux-x86_64", entry("https://a/plain")}},
         "https://a/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = read({{"version", "0.2.0"}, {"platforms", c.platforms}});
        ASSERT_TRUE(result.ok()) << result.error();
        ASSERT_TRUE(result.value());
        EXPECT_EQ(result.value()->url, c.url);
    }
    // A manifest for a single platform has no "platforms" and carries url and signature at the top
    // level. Absent notes and pub_date come back as nullopt, not as empty text.
    const auto single = read({{"version", "0.2.0"}, {"url", "https://a/all"}, {"signature", "c2ln"}});
    ASSERT_TRUE(single.ok() && single.value());
    EXPECT_EQ(single.value()->url, "https://a/all");
    EXPECT_EQ(single.value()->notes, std::nullopt);
    EXPECT_EQ(single.value()->pubDate, std::nullopt);
}

TEST(Manifest, OffersNothingThatIsNotNewer) {
    // By semantic versioning 0.1.4-rc.1 comes before 0.1.4, and build metadata such as +rebuilt
    // does not count in the order, so 0.1.4+rebuilt equals the running version.
    for (const char* version : {"0.1.4", "0.1.3", "0.1.4-rc.1", "0.1.4+rebuilt", "0.0.9"}) {
        SCOPED_TRACE(version);
        // Not newer: nothing is offered, even when the rest would not do.
        const auto result = read({{"version", version}, {"platforms", json::object()}});
        // An old version is a success without an offer. The same empty "platforms" under a newer
        // version would leave no entry for this platform, which the next test expects to be an
        // error; the version is thus compared first.
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_FALSE(result.value());
    }
}

TEST(Manifest, RefusesWhatDoesNotHoldTogether) {
    const json good = entry("https://a/app");
    struct Case {
        const char* name;
        std::string body;
    };
    // Optional fields are checked too: notes of the wrong type or a malformed pub_date refuse the
    // whole manifest instead of being dropped. An entry needs both url and signature, and the url
    // has to be https. The large body carries 70000 characters of notes, and the nested one opens
    // 100 arrays inside each other. json::array is spelled out because plain braces could be taken
    // for an object.
    const Case cases[] = {
        {"not JSON", "{\"version\": \"0.2.0\","},
        {"not an object", "[\"0.2.0\"]"},
        {"empty", ""},
        {"no version", json{{"url", "https://a"}, {"signature", "x"}}.dump()},
        {"version a number", json{{"version", 2}, {"url", "https://a"}, {"signature", "x"}}.dump()},
        {"version not semantic", json{{"version", "v0.2"}, {"url", "https://a"}, {"signature", "x"}}.dump()},
        {"notes not text", json{{"version", "0.2.0"}, {"notes", 5}, {"url", "https://a"}, {"signature", "x"}}.dump()},
        {"pub_date not a date-time",
         json{{"version", "0.2.0"}, {"pub_date", "yesterday"}, {"url", "https://a"}, {"signature", "x"}}.dump()},
        {"pub_date a date alone",
         json{{"version", "0.2.0"}, {"pub_date", "2025-02-28"}, {"url", "https://a"}, {"signature", "x"}}.dump()},
        {"no entry for this platform",
         json{{"version", "0.2.0"}, {"platforms", {{"darwin-x86_64", good}, {"windows-x86_64", good}}}}.dump()},
        {"platforms not an object", json{{"version", "0.2.0"}, {"platforms", json::array({good})}}.dump()},
        {"entry without signature",
         json{{"version", "0.2.0"}, {"platforms", {{"linux-x86_64", {{"url", "https://a"}}}}}}.dump()},
        {"single platform without signature", json{{"version", "0.2.0"}, {"url", "https://a"}}.dump()},
        {"single platform without url", json{{"version", "0.2.0"}, {"signature", "x"}}.dump()},
        {"http archive", json{{"version", "0.2.0"}, {"url", "http://a/x.tar.gz"}, {"signature", "x"}}.dump()},
        {"file archive", json{{"version", "0.2.0"}, {"url", "file:///etc/passwd"}, {"signature", "x"}}.dump()},
        {"too large", json{{"version", "0.2.0"}, {"notes", std::string(70000, 'x')}, {"url", "https://a"}, {"signature", "x"}}.dump()},
        {"nested too deeply", "{\"version\":\"0.2.0\",\"x\":" + std::string(100, '[') + std::string(100, ']') + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = readManifest(c.body, running, keys);
        EXPECT_FALSE(result.ok());
        // The reason must not be empty, so that a refusal can be explained to whoever sees it.
        EXPECT_FALSE(result.error().empty());
    }
}

TEST(Manifest, KnowsAnRfc3339DateTime) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Letters may be lower case, and a second of 60 is allowed for leap seconds while 61 is not.
    // The row with 23:59:60 and +05:30 is 18:29:60 in UTC and still valid, so the field is checked
    // by range and not against real leap seconds. 1900 divides by 100 but not by 400 and has no 29
    // February; 2000 divides by 400 and has one. An offset is required, with a colon and hours
    // below 24, and a decimal point needs digits after it.
    const Case cases[] = {
        {"2025-02-28T10:00:00Z", true},
        {"2025-02-28t10:00:00z", true},
        {"2024-02-29T23:59:60.123456+05:30", true},
        {"2025-02-28T10:00:00-00:00", true},
        {"2025-02-29T10:00:00Z", false},  // not a leap year
        {"1900-02-29T10:00:00Z", false},
        {"2000-02-29T10:00:00Z", true},
        {"2025-13-01T10:00:00Z", false},
        {"2025-00-10T10:00:00Z", false},
        {"2025-04-31T10:00:00Z", false},
        {"2025-02-28T24:00:00Z", false},
        {"2025-02-28T10:60:00Z", false},
        {"2025-02-28T10:00:61Z", false},
        {"2025-02-28 10:00:00Z", false},
        {"2025-02-28T10:00:00", false},
        {"2025-02-28T10:00:00.Z", false},
        {"2025-02-28T10:00:00+0530", false},
        {"2025-02-28T10:00:00+24:00", false},
        {"2025-02-28T10:00:00Zjunk", false},
        {"25-02-28T10:00:00Z", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isRfc3339DateTime(c.text), c.valid);
    }
}

}  // namespace
}  // namespace zenmora::shell::update
