/*
 * Parses semantic versions strictly and orders them by precedence. Parsing cuts the text from the
 * right, build metadata first and then the pre-release, until three plain numbers remain; any bad
 * part refuses the whole text. Comparison relies on what parsing has checked, above all that
 * numeric pre-release identifiers have no leading zeros.
 */
#include "shell/src/update/version.hpp"

#include <algorithm>
#include <limits>

namespace zenmora::shell::update {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isIdentifierChar(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool isNumeric(std::string_view identifier) {
    return !identifier.empty() && std::all_of(identifier.begin(), identifier.end(), isDigit);
}

// Refuses empty text, signs and leading zeros: "0" is a number, "01" is not.
std::optional<unsigned long long> parseNumber(std::string_view text) {
    if (!isNumeric(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    unsigned long long value = 0;
    constexpr auto limit = std::numeric_limits<unsigned long long>::max();
    for (const char c : text) {
        const auto digit = static_cast<unsigned long long>(c - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently. The limit is
        // 18446744073709551615: after 1844674407370955161 a digit 5 still fits, while a 6 gives
        // (limit - 6) / 10 = 1844674407370955160 and is refused.
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Keeps empty parts, so that the callers can refuse them: "1..2" gives "1", "" and "2", and empty
// text gives one empty part. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Identifiers of a pre-release or build: non-empty runs of [0-9A-Za-z-]; numeric pre-release
// identifiers carry no leading zero.
bool validIdentifiers(const std::vector<std::string_view>& identifiers, bool preRelease) {
    for (const std::string_view identifier : identifiers) {
        if (identifier.empty() || !std::all_of(identifier.begin(), identifier.end(), isIdentifierChar)) return false;
        // Leading zeros matter in a pre-release alone: "1.0.0-01" is refused, "1.0.0+01" is
        // accepted.
        if (preRelease && isNumeric(identifier) && identifier.size() > 1 && identifier.front() == '0') return false;
    }
    return true;
}

// Expects numeric identifiers without leading zeros, as parseVersion leaves them. In a Version
// filled by hand, "01" would rank above "9" for its length.
std::strong_ordering compareIdentifiers(std::string_view a, std::string_view b) {
    const bool aNumeric = isNumeric(a);
    const bool bNumeric = isNumeric(b);
    if (aNumeric && bNumeric) {
        // Without leading zeros a longer number is the greater one, whatever its size.
        if (a.size() != b.size()) return a.size() <=> b.size();
        // At equal length, digit strings sort as their numbers do, so nothing is converted and
        // nothing can overflow.
        return a.compare(b) <=> 0;
    }
    if (aNumeric != bNumeric) return aNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

std::string Version::text() const {
    std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t i = 0; i < preRelease.size(); ++i) out += (i == 0 ? "-" : ".") + preRelease[i];
    if (!build.empty()) out += "+" + build;
    return out;
}

std::optional<Version> parseVersion(std::string_view text) {
    Version version;
    // The build goes first because it may hold dashes itself: in "1.0.0+a-b" the dash must not
    // start a pre-release. A second '+' lands in the build and is refused there as an invalid
    // character.
    const std::size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        const std::string_view build = text.substr(plus + 1);
        if (!validIdentifiers(split(build, '.'), false)) return std::nullopt;
        version.build = std::string{build};
        text = text.substr(0, plus);
    }
    // The first dash is the separator; later ones belong to the identifiers, so "1.0.0-rc-1" has
    // the single identifier "rc-1".
    const std::size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        const auto identifiers = split(text.substr(dash + 1), '.');
        if (!validIdentifiers(identifiers, true)) return std::nullopt;
        for (const std::string_view identifier : identifiers) version.preRelease.emplace_back(identifier);
        text = text.substr(0, dash);
    }
    const auto numbers = split(text, '.');
    if (numbers.size() != 3) return std::nullopt;
    const auto major = parseNumber(numbers[0]);
    const auto minor = parseNumber(numbers[1]);
    const auto patch = parseNumber(numbers[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

// An `equal` result does not mean the same text, since "1.0.0+a" and "1.0.0+b" compare equal.
std::strong_ordering compareVersions(const Version& a, const Version& b) {
    if (const auto order = a.major <=> b.major; order != 0) return order;
    if (const auto order = a.minor <=> b.minor; order != 0) return order;
    if (const auto order = a.patch <=> b.patch; order != 0) return order;
    const bool aRelease = a.preRelease.empty();
    const bool bRelease = b.preRelease.empty();
    if (aRelease || bRelease) {
        if (aRelease == bRelease) return std::strong_ordering::equal;
        return aRelease ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    // The first differing identifier decides. If the shared ones are equal, the count does:
    // "alpha" is below "alpha.1".
    const std::size_t common = std::min(a.preRelease.size(), b.preRelease.size());
    for (std::size_t i = 0; i < common; ++i)
        if (const auto order = compareIdentifiers(a.preRelease[i], b.preRelease[i]); order != 0) return order;
    return a.preRelease.size() <=> b.preRelease.size();
}

}  // namespace zenmora::shell::update
