/*
 * Turns the bytes of an update manifest into an Offer, or into a message saying why there is none.
 * readManifest checks the size first, then the JSON form, the version, the notes and the date; the
 * archive entry is looked at only when the version is newer than the running one. A manifest
 * without news is a success with an empty result, while a malformed one is a failure. The
 * functions keep no state between calls, and an Offer owns its strings, so it outlives the
 * received text.
 */
#include "shell/src/update/manifest.hpp"

#include <algorithm>

namespace zenmora::shell::update {
namespace {

using nlohmann::json;

// The target macros decide this at build time, so the name follows the build and not the machine:
// a 32-bit x86 build on a 64-bit processor still looks for "i686".
constexpr std::string_view processorName() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i686";
#else
    return "unknown";
#endif
}

// Reads exactly `count` ASCII digits, with no sign or space: "07" gives 0 * 10 + 0, then 0 * 10 +
// 7 = 7. After a failure `value` may hold a partial number. Callers ask for at most four digits,
// so the int cannot overflow.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// `month` must be 1 to 12, since month - 1 indexes the table. The leap rule gives February 29 days
// in 2024 and 2000, but 28 in 1900.
int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// A field that may be absent or null; present, it must be text.
Expected<std::optional<std::string>> optionalText(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::optional<std::string>{};
    if (!found->is_string()) return Expected<std::optional<std::string>>::failure(
        std::string{"the manifest's \""} + key + "\" is not text");
    return std::optional<std::string>{found->get<std::string>()};
}

struct Archive {
    std::string url;
    std::string signature;
};

// `where` opens each error message, so the same checks serve a platform entry and the manifest
// itself. The signature only has to be text here; its content is examined by verifySignature once
// the archive is fetched.
Expected<Archive> archiveOf(const json& entry, const std::string& where) {
    using Result = Expected<Archive>;
    if (!entry.is_object()) return Result::failure(where + " is not an object");
    const auto url = entry.find("url");
    const auto signature = entry.find("signature");
    if (url == entry.end() || !url->is_string()) return Result::failure(where + " has no \"url\"");
    if (signature == entry.end() || !signature->is_string())
        return Result::failure(where + " has no \"signature\"");
    const auto& address = url->get_ref<const std::string&>();
    // The archive's own check is its signature, but the address must not leak what is fetched.
    if (!address.starts_with("https://")) return Result::failure(where + "'s \"url\" is not an https address");
    return Archive{address, signature->get<std::string>()};
}

}  // namespace

// An x86_64 build gives "linux-x86_64-app", then "linux-x86_64".
std::array<std::string, 2> platformKeys() {
    const std::string platform = "linux-" + std::string{processorName()};
    return {platform + "-app", platform};
}

bool isRfc3339DateTime(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The size test comes before the first fixed index. Twenty characters is the shortest full
    // form: 19 up to the seconds, and a "Z".
    if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day))
        return false;
    // The month range must be tested before daysInMonth is called. 2025-02-29 fails here because
    // 29 > 28.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
    if (text[10] != 'T' && text[10] != 't') return false;
    if (!digits(text, 11, 2, hour) || text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' ||
        !digits(text, 17, 2, second))
        return false;
    if (hour > 23 || minute > 59 || second > 60) return false;
    std::size_t at = 19;
    if (text[at] == '.') {
        // At least one digit must follow the point, so "10:00:00.Z" is refused.
        const std::size_t first = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == first) return false;
    }
    // The fraction may have used up the text, as in "2025-02-28T10:00:00.5", which lacks its
    // offset.
    if (at >= text.size()) return false;
    if (text[at] == 'Z' || text[at] == 'z') return at + 1 == text.size();
    if (text[at] != '+' && text[at] != '-') return false;
    int offsetHour = 0, offsetMinute = 0;
    // Without a fraction `at` is 19, so in "+05:30" the hours lie at 20, the colon at 22 and the
    // minutes at 23. The text must then end at 19 + 6 = 25.
    if (!digits(text, at + 1, 2, offsetHour) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !digits(text, at + 4, 2, offsetMinute))
        return false;
    return offsetHour <= 23 && offsetMinute <= 59 && at + 6 == text.size();
}

Expected<std::optional<Offer>> readManifest(std::string_view body, const Version& current,
                                            std::span<const std::string> keys) {
    using Result = Expected<std::optional<Offer>>;
    if (body.size() > maxManifestBytes) return Result::failure("the manifest is larger than 64 KiB");

    // The callback only records the greatest depth; returning true keeps each value. The final
    // `false` makes bad JSON come back as a discarded value instead of an exception.
    int deepest = 0;
    const json::parser_callback_t measure = [&deepest](int depth, json::parse_event_t, json&) {
        deepest = std::max(deepest, depth);
        return true;
    };
    json manifest = json::parse(body.begin(), body.end(), measure, false);
    if (manifest.is_discarded()) return Result::failure("the manifest is not JSON");
    if (deepest > maxManifestDepth) return Result::failure("the manifest is nested too deeply");
    if (!manifest.is_object()) return Result::failure("the manifest is not a JSON object");

    const auto versionField = manifest.find("version");
    if (versionField == manifest.end() || !versionField->is_string())
        return Result::failure("the manifest has no \"version\"");
    const std::string& versionText = versionField->get_ref<const std::string&>();
    const auto version = parseVersion(versionText);
    if (!version) return Result::failure("the manifest's version \"" + versionText + "\" is not a semantic version");

    auto notes = optionalText(manifest, "notes");
    if (!notes.ok()) return Result::failure(notes.error());
    auto pubDate = optionalText(manifest, "pub_date");
    if (!pubDate.ok()) return Result::failure(pubDate.error());
    if (pubDate.value() && !isRfc3339DateTime(*pubDate.value()))
        return Result::failure("the manifest's \"pub_date\" is not an RFC 3339 date-time");

    // This comes before the platform lookup, so a manifest for the running version is no error
    // even if it lacks an entry for this platform. A malformed date has already failed by now.
    if (compareVersions(*version, current) <= 0) return std::optional<Offer>{};

    Expected<Archive> archive = Expected<Archive>::failure("");
    if (const auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
        if (!platforms->is_object()) return Result::failure("the manifest's \"platforms\" is not an object");
        // The search walks `keys`, not the object, so the order of the keys decides when several
        // are present. A malformed entry under the chosen key is an error; the next key is not
        // tried. `keys` must not be empty, because the message below reads its front.
        const auto key = std::find_if(keys.begin(), keys.end(),
                                      [&](const std::string& candidate) { return platforms->contains(candidate); });
        if (key == keys.end()) return Result::failure("the manifest has no entry for " + keys.front());
        archive = archiveOf(platforms->at(*key), "the manifest's entry " + *key);
    } else {
        // Without "platforms", the top level itself carries the one "url" and "signature".
        archive = archiveOf(manifest, "the manifest");
    }
    if (!archive.ok()) return Result::failure(archive.error());

    // Braces initialise the members in order. `versionText` refers into `manifest`, so it has to
    // be copied before the last member moves the manifest away.
    return std::optional<Offer>{Offer{versionText, std::move(notes).value(), std::move(pubDate).value(),
                                      archive.value().url, archive.value().signature, std::move(manifest)}};
}

}  // namespace zenmora::shell::update
